#!/usr/bin/env bash
# Builds the system, edit, effect and media test programs with AddressSanitizer (leak check on) and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs them (the media cases that need the GPU are left out).
# Any sanitizer report fails the run. Run scripts/install-deps.sh first (run-tests.sh does).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Sanitize -DKV_SANITIZE=ON -DKV_BUILD_BENCH=OFF >/dev/null
cmake --build build-sanitize -j "$(nproc)" --target kv_system_tests kv_edit_tests kv_effect_tests kv_media_tests
cd build-sanitize
ctest -j "$(nproc)" --output-on-failure --timeout 600
