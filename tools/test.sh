#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the native core tests, a short run of the reader fuzzer, then the Windows
# build and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)

cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

bash tools/fuzz-smoke.sh

cmake --preset windows
cmake --build --preset windows -j "$jobs"
bash tools/wine-ctest.sh build/windows -j "$jobs"
