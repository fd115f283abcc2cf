#!/usr/bin/env bash
# Every benchmark of the project, for docs/benchmarks.md: the reader natively
# against a memcpy floor, the long fuzz run, the program under Wine, and
# sensorctl against the simulator, its MQTT output against a local broker,
# and monitor --reconnect through a replug and while it waits; what the
# Raspberry Pi builds add to the test command.
# Measurements only: nothing here fails for a slow machine.
# Usage: tools/bench.sh   (options of each script: run it alone)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
echo "== the reader, natively"
bash tools/bench-reader.sh
echo "== the reader fuzzed, at least 10 million inputs"
bash tools/fuzz-long.sh
echo "== the program under Wine"
bash tools/bench-wine.sh
echo "== sensorctl against the simulated module"
bash tools/bench-sensorctl.sh
echo "== sensorctl's MQTT output against a local broker"
bash tools/bench-mqtt.sh
echo "== monitor --reconnect: a replug, and waiting for a port that is away"
bash tools/bench-reconnect.sh
echo "== sensorctl's metrics endpoint scraped under a flood"
bash tools/bench-metrics.sh
echo "== the Raspberry Pi builds and their tests under qemu-user, beside the native ones"
bash tools/bench-cross.sh
