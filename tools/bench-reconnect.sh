#!/usr/bin/env bash
# monitor --reconnect against the simulated module: the time from a
# replugged device's return to its first reading read again, beside a
# reader that opens it as soon as it can; and the processor time of a
# monitor waiting for a port that is away, beside sleep. Builds the native
# preset first.
# Usage: tools/bench-reconnect.sh [--replugs N] [--wait-seconds S]   (defaults 20, 60)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target sensorctl >/dev/null
PYTHONDONTWRITEBYTECODE=1 python3 bench/reconnect/reconnect_bench.py build/native/bin/sensorctl "$@"
