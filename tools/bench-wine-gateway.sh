#!/usr/bin/env bash
# sensorctl.exe with OpenSSL, libmosquitto and libmicrohttpd linked in, under
# Wine, in one run:
#  1. start to exit of `read` (and of a start on a port that does not exist)
#     beside the same commands of the build before them (commit e22d0ee,
#     built once into build/windows/bench-baseline-e22d0ee) and beside an
#     empty console program (the floor of any process start under Wine),
#     the variants taking turns run by run;
#  2. the MQTT sink's readings per second to one local Mosquitto, the
#     benchmark built for Windows under Wine beside the same benchmark built
#     natively (each with its own floor: libmosquitto alone).
# Usage: tools/bench-wine-gateway.sh [RUNS] [READINGS] [REPETITIONS]   (default 30 100000 5)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${1:-30}
readings=${2:-100000}
repetitions=${3:-5}
baseline_commit=e22d0ee

cmake --preset windows >/dev/null
cmake --build --preset windows -j 6 --target sensorctl mqtt_sink_benchmark >/dev/null
cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 --target mqtt_sink_benchmark >/dev/null

baseline=build/windows/bench-baseline-$baseline_commit
if [ ! -x "$baseline/build/bin/sensorctl.exe" ]; then
  rm -rf "$baseline" && mkdir -p "$baseline/src"
  git archive "$baseline_commit" | tar -x -C "$baseline/src"
  cmake -S "$baseline/src" -B "$baseline/build" -G Ninja --toolchain "$root/cmake/mingw-w64-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCONFIGURATOR_BUILD_TESTS=OFF >/dev/null
  cmake --build "$baseline/build" -j 6 --target sensorctl >/dev/null
fi

work=$(mktemp -d)
sim_pid="" broker_pid=""
cleanup() {
  for pid in $sim_pid $broker_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  wine_env_stop
  rm -rf "$work"
}
# shellcheck source=tools/wine-env.sh
source tools/wine-env.sh build/windows 2>/dev/null
trap cleanup EXIT

printf 'int main() { return 0; }\n' >"$work/empty.cpp"
i686-w64-mingw32-g++-posix -static -O2 "$work/empty.cpp" -o "$work/empty.exe"

python3 tools/module-sim.py --prefix "$WINEPREFIX" --port COM5=module --grace 0 --do "reports COM5 off" \
  --seed 7 --control-file "$work/control" </dev/null >/dev/null 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/control" ] && break; sleep 0.05; done

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "sensorctl.exe: $(stat -c %s build/windows/bin/sensorctl.exe) bytes now, $(stat -c %s "$baseline/build/bin/sensorctl.exe") bytes at $baseline_commit"
echo
python3 - "$runs" "$work/empty.exe" "$baseline/build/bin/sensorctl.exe" build/windows/bin/sensorctl.exe <<'PY'
import os, statistics, subprocess, sys, time
runs, empty, old, new = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
cases = [
    ("empty console program (floor)", [empty], 0),
    ("start-up alone, e22d0ee (no port: exit 3)", [old, "--port", "COM9", "read"], 3),
    ("start-up alone, now (no port: exit 3)", [new, "--port", "COM9", "read"], 3),
    ("read, e22d0ee", [old, "--port", "COM5", "read"], 0),
    ("read, now", [new, "--port", "COM5", "read"], 0),
]
times = {name: [] for name, _, _ in cases}
cpu = {name: [] for name, _, _ in cases}
for _ in range(runs):
    for name, args, code in cases:
        start = time.perf_counter()
        child = subprocess.Popen(["wine", *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)  # `wine prog.exe` is the program's own process
        times[name].append((time.perf_counter() - start) * 1000)
        cpu[name].append((usage.ru_utime + usage.ru_stime) * 1000)
        if os.waitstatus_to_exitcode(status) != code:
            sys.exit("%s: exit code %d" % (name, os.waitstatus_to_exitcode(status)))
floor, cpu_floor = statistics.median(times[cases[0][0]]), statistics.median(cpu[cases[0][0]])
print("Start to exit under Wine, %d runs each, the cases taking turns; wall time, and the"
      " process's processor time (user + system):" % runs)
print("| case | median ms | p10 ms | p90 ms | median - floor ms | CPU median ms | CPU - floor ms |")
print("|---|---|---|---|---|---|---|")
for name, _, _ in cases:
    t = sorted(times[name])
    q = statistics.quantiles(t, n=10)
    c = statistics.median(cpu[name])
    print("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.1f |" % (
        name, statistics.median(t), q[0], q[-1], statistics.median(t) - floor, c, c - cpu_floor))
PY
echo

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\nuser %s\n' "$port" "$(id -un)" >"$work/mosquitto.conf"
"$(PATH=$PATH:/usr/sbin command -v mosquitto)" -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
broker_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done

echo "### MQTT sink, native (build/bench)"
build/bench/bench/mqtt/mqtt_sink_benchmark "$port" "$readings" 2 "$repetitions"
echo
echo "### MQTT sink, sensorctl.exe's code under Wine (build/windows)"
wine build/windows/bin/mqtt_sink_benchmark.exe "$port" "$readings" 2 "$repetitions" </dev/null | tr -d '\r'
echo
echo "load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"
