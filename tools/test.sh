#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test:
# the native core tests, sensorctl cross-built for the Raspberry Pi (arm64
# and armhf) with its tests and package under qemu-user, a short run of the
# reader fuzzer, then the Windows build and its tests under Wine.
# The boards run only the tests labelled "machine", what can differ from
# one machine to another (tests/CMakeLists.txt); the rest is the same code
# as natively. Each stage's time is said as it ends, and all at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)  # the processors this process may use (taskset counts)
times=()
stage() {
  local name=$1 start took
  shift
  start=$(date +%s%N)
  "$@"
  took=$((($(date +%s%N) - start) / 100000000))  # tenths of a second
  times+=("$(printf '%-14s %5d.%d s' "$name" $((took / 10)) $((took % 10)))")
  echo "test.sh: $name: $((took / 10)).$((took % 10)) s"
}
native_build() { cmake --preset native && cmake --build --preset native -j "$jobs"; }
board_build() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }
windows_build() { cmake --preset windows && cmake --build --preset windows -j "$jobs"; }

stage install bash tools/install-deps.sh
stage "native build" native_build
stage "native tests" ctest --preset native -j "$jobs"
for board in arm64 armhf; do
  stage "$board build" board_build "$board"
  stage "$board tests" ctest --preset "$board" -j "$jobs" -L machine
done
stage "fuzz smoke" bash tools/fuzz-smoke.sh
stage "windows build" windows_build
stage "wine tests" bash tools/wine-ctest.sh build/windows -j "$jobs"

echo "test.sh: every stage passed on $jobs processors:"
printf '  %s\n' "${times[@]}"
