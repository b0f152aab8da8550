#!/usr/bin/env bash
# Installs, on Debian 12, every package korvane2 needs to build, run and test; packages already present are skipped.
set -euo pipefail

packages=(
  g++ g++-multilib cmake ninja-build pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  mesa-vulkan-drivers libvulkan-dev vulkan-validationlayers glslang-dev glslang-tools spirv-tools glslc
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins qt6-translations-l10n libxcb1-dev
  libfreetype-dev libharfbuzz-dev libfontconfig1-dev
  fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra xvfb xauth xdotool
  ffmpeg vorbis-tools libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libsdl2-dev libluajit-5.1-2 liblua5.1-0
  qemu-user
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
# sudo resets the environment: the frontend goes through env so that no package stops to ask a question.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
