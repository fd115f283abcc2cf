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
preset_build() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }

stage install bash tools/install-deps.sh
stage "native build" preset_build native
# The container images' test (label container) spends most of its time in
# podman's builds and runs, on the disk and the network: it goes on beside
# the stages after the native tests, and the run waits for it at the end.
stage "native tests" ctest --preset native -j "$jobs" -LE container
container_log=build/native/container-tests.log
ctest --preset native -L container --output-on-failure >"$container_log" 2>&1 &
container_tests=$!
trap 'kill "$container_tests" 2>/dev/null || true' EXIT
container_done() {
  if wait "$container_tests"; then tail -n 3 "$container_log"; else cat "$container_log"; return 1; fi
}
for board in arm64 armhf; do
  stage "$board build" preset_build "$board"
  stage "$board tests" ctest --preset "$board" -j "$jobs" -L machine
done
stage "fuzz smoke" bash tools/fuzz-smoke.sh
stage "windows build" preset_build windows
stage "wine tests" bash tools/wine-ctest.sh build/windows -j "$jobs"
stage "container tests" container_done
trap - EXIT

echo "test.sh: every stage passed on $jobs processors:"
printf '  %s\n' "${times[@]}"
