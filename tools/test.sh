#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the native core tests, sensorctl cross-built for the Raspberry Pi (arm64
# and armhf) with its tests and package under qemu-user, a short run of the
# reader fuzzer, then the Windows build and its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh

jobs=$(nproc)

cmake --preset native
cmake --build --preset native -j "$jobs"
ctest --preset native -j "$jobs"

for board in arm64 armhf; do
  cmake --preset "$board"
  cmake --build --preset "$board" -j "$jobs"
  ctest --preset "$board" -j "$jobs"
done

bash tools/fuzz-smoke.sh

cmake --preset windows
cmake --build --preset windows -j "$jobs"
bash tools/wine-ctest.sh build/windows -j "$jobs"
