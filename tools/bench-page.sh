#!/usr/bin/env bash
# The page's first plot from a local gateway (sensorctl monitor --http with
# --history on 30 days of 1-s readings) in headless Chromium, beside an
# empty page's. Builds the native preset first; Debian's Python, for
# python3-websocket.
# Usage: tools/bench-page.sh [RUNS] [DAYS]   (defaults 15, 30)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset native >/dev/null
cmake --build --preset native -j 6 --target sensorctl >/dev/null
PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 bench/sensorctl/page_bench.py build/native/bin/sensorctl "$@"
