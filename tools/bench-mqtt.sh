#!/usr/bin/env bash
# Builds the MQTT sink's benchmark (preset bench, build/bench), starts a
# Mosquitto broker of its own on 127.0.0.1 and a free port, and measures
# the sink against it: readings per second beside libmosquitto alone, and
# processor time at the serial line's rate beside a sink that does nothing.
# Usage: tools/bench-mqtt.sh [READINGS] [SECONDS] [REPETITIONS]   (default 100000 10 5)
set -euo pipefail
cd "$(dirname "$0")/.."

readings=${1:-100000}
seconds=${2:-10}
repetitions=${3:-5}

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" --target mqtt_sink_benchmark >/dev/null

work=$(mktemp -d)
broker_pid=
cleanup() {
  if [ -n "$broker_pid" ]; then kill "$broker_pid" 2>/dev/null || true; wait "$broker_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$work/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous true
user $(id -un)
CONF

broker=$(PATH=$PATH:/usr/sbin command -v mosquitto)

# The broker and the benchmark on cores of their own, when taskset is there,
# so that the figures move less.
broker_pin=() bench_pin=()
if command -v taskset >/dev/null && [ "$(nproc)" -ge 4 ]; then
  broker_pin=(taskset -c 3) bench_pin=(taskset -c 1,2)
fi
"${broker_pin[@]}" "$broker" -c "$work/mosquitto.conf" \
  >"$work/broker.log" 2>&1 &
broker_pid=$!
for _ in $(seq 100); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then break; fi
  sleep 0.05
done

echo "broker: $("$broker" -h 2>/dev/null | head -n1 || true) on 127.0.0.1:$port"
"${bench_pin[@]}" build/bench/bench/mqtt/mqtt_sink_benchmark "$port" "$readings" "$seconds" "$repetitions"
