#!/usr/bin/env bash
# Builds test programs with AddressSanitizer (leak check on) and UndefinedBehaviorSanitizer in build-sanitize/ and
# runs them; any sanitizer report fails the run. The programs are the arguments (kv_<folder>_tests), by default
# every program but the editor windows' (the media cases that need the GPU are left out). CI runs the system
# program's only: the others pull in most of the project, a second full build.
# Run scripts/install-deps.sh first (run-tests.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
suites=("$@")
if [ ${#suites[@]} -eq 0 ]; then
  suites=(kv_system_tests kv_edit_tests kv_effect_tests kv_media_tests kv_render_tests kv_effects_tests
          kv_plugin_tests kv_window_tests kv_platform_tests)
fi
list=$(IFS=';'; echo "${suites[*]}")
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF \
  "-DKV_SANITIZE_SUITES=$list" >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target "${suites[@]}"
cd build-sanitize
ctest -j "$(nproc)" --output-on-failure --timeout 600
