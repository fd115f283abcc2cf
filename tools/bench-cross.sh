#!/usr/bin/env bash
# What the Raspberry Pi builds add to the test command: configure, build and
# test of the arm64 and armhf presets, each from an empty build folder,
# beside the native preset's (the floor: the same sensorctl and its tests
# without an emulator), in one run; then the start of one sensorctl
# (--version) natively and under qemu-user, the cost every emulated test
# pays for each process it starts. The native run leaves out packaging.booted
# (a Debian root booted under systemd-nspawn), which the boards' runs list as
# skipped: the floor is the work both do.
# Usage: tools/bench-cross.sh [--jobs N] [--runs N]   (defaults: nproc, 30)
# It removes build/native, build/arm64 and build/armhf first.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc) runs=30
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "usage: $0 [--jobs N] [--runs N]" >&2; exit 2 ;;
  esac
done

now() { date +%s.%N; }
logs=$(mktemp -d)
printf '%-7s %10s %8s %8s %8s  %s\n' preset configure build test tests "load average at the end"
for preset in native arm64 armhf; do
  rm -rf "build/$preset"
  t0=$(now); cmake --preset "$preset" >"$logs/$preset-configure.log"
  t1=$(now); cmake --build --preset "$preset" -j "$jobs" >"$logs/$preset-build.log"
  left_out=()
  [ "$preset" = native ] && left_out=(-E '^packaging[.]booted$')
  t2=$(now); ctest --preset "$preset" -j "$jobs" "${left_out[@]}" >"$logs/$preset-test.log" \
    || { echo "$preset: tests failed (log: $logs/$preset-test.log)" >&2; exit 1; }
  t3=$(now)
  printf '%-7s %9.1fs %7.1fs %7.1fs %8s  %s\n' "$preset" "$(echo "$t1 - $t0" | bc)" \
    "$(echo "$t2 - $t1" | bc)" "$(echo "$t3 - $t2" | bc)" \
    "$(grep -oE 'out of [0-9]+' "$logs/$preset-test.log" | grep -oE '[0-9]+')" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
done
rm -rf "$logs"

# One process start, median of RUNS, from spawn to exit.
python3 - "$runs" build/native/bin/sensorctl /usr/bin/qemu-aarch64 build/arm64/bin/sensorctl \
  /usr/bin/qemu-arm build/armhf/bin/sensorctl <<'EOF'
import statistics, subprocess, sys, time
runs = int(sys.argv[1])
native, qemu64, arm64, qemu32, armhf = sys.argv[2:]
for name, argv in (("native", [native]), ("qemu-aarch64", [qemu64, arm64]), ("qemu-arm", [qemu32, armhf])):
    times = []
    for _ in range(runs):
        started = time.perf_counter()
        subprocess.run(argv + ["--version"], check=True, capture_output=True)
        times.append((time.perf_counter() - started) * 1000)
    print("sensorctl --version, %-12s median %6.1f ms, min %6.1f ms, max %6.1f ms (%d runs)"
          % (name + ":", statistics.median(times), min(times), max(times), runs))
EOF
