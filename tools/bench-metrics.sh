#!/usr/bin/env bash
# sensorctl monitor --metrics under a line-rate flood: the monitor's
# processor time with a scrape every 100 ms beside the same flood without
# --metrics and beside cat, and the scrapes' latency beside an idle
# monitor's. Builds the native preset first.
# Usage: tools/bench-metrics.sh [--flood-seconds S] [--scrape-ms MS]   (defaults 30, 100)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j "$(nproc)" --target sensorctl >/dev/null
PYTHONDONTWRITEBYTECODE=1 python3 bench/sensorctl/metrics_bench.py build/native/bin/sensorctl "$@"
