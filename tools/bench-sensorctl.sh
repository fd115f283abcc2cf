#!/usr/bin/env bash
# sensorctl against the simulated module: read and program from start to
# exit beside their floor, and monitor's processor time under a line-rate
# flood beside cat. Builds the native preset first.
# Usage: tools/bench-sensorctl.sh [--runs N] [--flood-seconds S]   (defaults 30, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target sensorctl >/dev/null
PYTHONDONTWRITEBYTECODE=1 python3 bench/sensorctl/sensorctl_bench.py build/native/bin/sensorctl "$@"
