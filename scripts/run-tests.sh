#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh -DKV_DEBUG_INFO=OFF
./scripts/setup-binfmt.sh
cd build
ctest -j "$(nproc)" --output-on-failure --timeout 600
