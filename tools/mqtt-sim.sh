#!/usr/bin/env bash
# The readings' way into MQTT, on one machine and with nothing real: a
# Mosquitto broker of its own on 127.0.0.1 (a free port), the simulated
# module, `sensorctl monitor --mqtt` between them, and mosquitto_sub showing
# what arrives at the broker. Everything it starts is stopped when it ends.
# Usage: tools/mqtt-sim.sh [SECONDS]   (default 10; a report every second;
#   tools/install-deps.sh brings mosquitto)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}

folder=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$port" > "$folder/mosquitto.conf"
/usr/sbin/mosquitto -c "$folder/mosquitto.conf" >"$folder/broker.log" 2>&1 &
broker=$!
sub=""
trap 'kill $sub $broker 2>/dev/null; wait 2>/dev/null; rm -rf "$folder"' EXIT
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done

echo "broker on 127.0.0.1:$port; what mosquitto_sub -v -t 'sensorctl/#' -t 'homeassistant/#' sees:"
mosquitto_sub -h 127.0.0.1 -p "$port" -v -t 'sensorctl/#' -t 'homeassistant/#' &
sub=$!
bash tools/sensorctl-sim.sh --period 1 --grace 0 -- monitor --duration "$seconds" \
  --mqtt "mqtt://127.0.0.1:$port" --name lab --ha-discovery >/dev/null
sleep 0.5
