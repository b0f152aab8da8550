#!/usr/bin/env bash
# Builds test programs with AddressSanitizer (leak check on) and UndefinedBehaviorSanitizer in build-sanitize/ and
# runs them; any sanitizer report fails the run. The programs are the arguments (kv_<folder>_tests), by default
# every program but the editor windows' (the media cases that need the GPU are left out). CI runs the system
# program's only: the others pull in most of the project, a second full build.
# KV_SANITIZE=thread in the environment builds and runs them under ThreadSanitizer instead, in build-tsan/ (the
# media cases that need the GPU included: they are where the worker threads draw).
# Run scripts/install-deps.sh first (run-tests.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then
  suites=(kv_system_tests kv_edit_tests kv_effect_tests kv_media_tests kv_render_tests kv_effects_tests
          kv_plugin_tests kv_window_tests kv_platform_tests)
fi
list=$(IFS=';'; echo "${suites[*]}")
mode=${KV_SANITIZE:-ON}
case "$mode" in
  ON) folder=build-sanitize ;;
  thread) folder=build-tsan ;;
  *) echo "KV_SANITIZE is ON or thread, not '$mode'" >&2; exit 2 ;;
esac
cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize "-DKV_SANITIZE=$mode" -DKV_BUILD_BENCH=OFF \
  "-DKV_SANITIZE_SUITES=$list" >/dev/null
cmake --build "$folder" -j "$(nproc)" --target "${suites[@]}"
cd "$folder"
ctest -j "$(nproc)" --output-on-failure --timeout 600
