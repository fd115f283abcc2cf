#!/usr/bin/env bash
# Runs the native sensorctl against the simulated module, with no Wine:
# builds the native preset, starts tools/module-sim.py on a pty in a
# throwaway folder, runs sensorctl with the given arguments on it and stops
# the simulator. The simulator's log of every byte on the wire is kept at
# build/native/sensorctl-sim.log.
# Usage: tools/sensorctl-sim.sh [SIMULATOR OPTIONS --] SENSORCTL ARGUMENTS...
#   bash tools/sensorctl-sim.sh program --channel 3 --period 10 --store
#   bash tools/sensorctl-sim.sh --period 1 --grace 0 -- --format json monitor --duration 5
set -euo pipefail
cd "$(dirname "$0")/.."

sim_options=()
if [[ " $* " == *" -- "* ]]; then
  while [ "$1" != "--" ]; do sim_options+=("$1"); shift; done
  shift
fi

cmake --preset native >/dev/null
cmake --build --preset native --target sensorctl >/dev/null

folder=$(mktemp -d)
mkdir "$folder/dosdevices"
log=build/native/sensorctl-sim.log
python3 tools/module-sim.py --prefix "$folder" --port COM5=module --log "$log" \
  --control-file "$folder/control" "${sim_options[@]}" </dev/null >/dev/null &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 100); do [ -s "$folder/control" ] && break; sleep 0.05; done
[ -s "$folder/control" ] || { echo "the simulator did not start" >&2; exit 1; }

code=0
build/native/bin/sensorctl --port "$folder/dosdevices/com5" "$@" || code=$?
exit "$code"
