#!/usr/bin/env bash
# sensorctl against the simulated module: read and program from start to
# exit beside their floor, monitor's processor time under a line-rate flood
# beside cat, read and program --store beside a program of the same
# exchanges on a module that answers at once, and eight ports programmed at
# once beside the slowest one alone. Builds the native preset and the floor
# program first.
# Usage: tools/bench-sensorctl.sh [--runs N] [--floor-runs N] [--flood-seconds S]
#                                 [--sections start-to-exit,flood,floor,ports]
#        (defaults 30, 200, 60, all)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target sensorctl >/dev/null
cc -O2 -Wall -Wextra -o build/native/bin/exchange_floor bench/sensorctl/exchange_floor.c
# Programs that only start and exit: with the C library alone, and with the
# libraries sensorctl loads for MQTT (libmosquitto, libssl, libcrypto).
echo 'int main(void) { return 0; }' >build/native/bin/empty.c
cc -O2 -o build/native/bin/empty-program build/native/bin/empty.c
cc -O2 -o build/native/bin/empty-with-libmosquitto build/native/bin/empty.c -Wl,--no-as-needed -lmosquitto
PYTHONDONTWRITEBYTECODE=1 python3 bench/sensorctl/sensorctl_bench.py build/native/bin/sensorctl \
  --floor build/native/bin/exchange_floor --empty build/native/bin/empty-program \
  --empty build/native/bin/empty-with-libmosquitto "$@"
