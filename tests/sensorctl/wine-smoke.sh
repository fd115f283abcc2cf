#!/usr/bin/env bash
# sensorctl.exe under Wine against the simulated module on pty-backed COM
# ports: a read, the production-line pass found by auto, a port above COM20
# (also in the \\.\ form), a Nak, silence, a stale answer, a port that does
# not exist, several ports at once with their report files, monitor until the
# device vanishes, and monitor --reconnect reading it again when it comes back;
# the same exit codes and notices as the native tool.
# Usage: wine-smoke.sh SENSORCTL_EXE MODULE_SIM   (WINEPREFIX from tools/wine-ctest.sh)
set -uo pipefail
exe=$1 sim_py=$2
work=$(mktemp -d)
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && { kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; }
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tail -n 20 "$work/sim.log" >&2; exit 1; }
ok() { echo "ok: $*"; }
# shellcheck source=tests/win32/wine-script-lib.sh
source "$(dirname "$0")/../win32/wine-script-lib.sh"

python3 "$sim_py" --prefix "$WINEPREFIX" --port COM5=module --port COM2=silent --port COM21=module \
  --grace 0 --do "reports COM5 off" --seed 7 --log "$work/sim.log" \
  --control-file "$work/control" </dev/null >/dev/null 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -s "$work/control" ] && break; sleep 0.05; done
[ -s "$work/control" ] || fail "the simulator did not come up: $(cat "$work/sim.err")"

run 0 --port COM5 read
[[ $out == "COM5: channel 1, period 1, temperature "*' C ("1  1 +'*' C")' ]] || fail "read: $out"
ok "read: $out"

run 0 --port auto --format json program --channel 3 --period 10 --store
[[ $out == '{"started":"'*',"port":"COM5","channel":3,"period":10,"stored":true,"read_channel":3,"read_period":10,'*'"result":"passed","failed_step":"","message":"","exit_code":0}' ]] ||
  fail "program: $out"
ok "program by auto on COM5 (COM2 silent): $out"

run 0 --port COM21 link
run 0 --port '\\.\COM21' --format csv link
[[ $out == *$'\nlink,\\\\.\\COM21,true,0,' ]] || fail "\\\\.\\COM21: $out"
ok "COM21, also as \\\\.\\COM21"

run 5 --port COM2 link
[[ $err == *"no answer to the link check within 100 ms"* ]] || fail "silence: $err"
ok "silence: exit code 5"

# An "&" left on the line before the tool came is thrown away at the open.
sim "silent COM5 on"
sim "send COM5 26"
run 5 --port COM5 link
sim "silent COM5 off"
[[ $err == *"no answer to the link check within 100 ms"* ]] || fail "a stale answer: $err"
ok "a stale \"&\" on the port before the open: exit code 5"

run 3 --port COM9 link
[[ $err == *"COM9: not found"* ]] || fail "no such port: $err"
ok "no such port: exit code 3"

sim "nak COM5 on"
run 4 --port COM5 set --channel 2 --period 5
sim "nak COM5 off"
ok "Nak: exit code 4"

# --metrics on a port that another server holds: refused with the cause,
# as on Linux (the Windows socket is exclusive, not shared by SO_REUSEADDR).
exec 8< <(exec python3 -c 'import socket, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(60)')
holder_pid=$!
read -r -t 10 held <&8 || fail "no port held"
run 9 --port COM5 monitor --duration 1 --metrics "127.0.0.1:$held"
kill "$holder_pid" 2>/dev/null
[[ $err == *"--metrics 127.0.0.1:$held: cannot listen there: Address already in use"* ]] || fail "--metrics: $err"
ok "--metrics on a port in use: exit code 9, $err"

# Line protocol: COM21 reports once a second.
run 0 --port COM21 --format influx monitor --duration 2.5 --name 'lab 1'
first=${out%%$'\n'*}
[[ $first =~ ^temperature,sensor=lab\\\ 1\ value=-?[0-9]+(\.[0-9]+)?,raw=\"[^\"]*\"\ [0-9]{19}$ ]] ||
  fail "influx: $out"
ok "influx: $first"

# Several ports at once: a pass, a Nak to the store, a port that does not
# exist; the first failure's code, the summary, the report and the JUnit file.
sim "answer COM21 E 4e"
run 4 --port COM5 --port COM21 --port COM9 program --channel 2 --period 5 --store \
  --report 'C:\bench.csv' --junit 'C:\bench.xml'
summary='1 passed, 2 failed: COM21 at store: the sensor answered "N"; COM9 at open: not found (no such port)'
[ "$(printf '%s\n' "$out" | tail -n1)" = "$summary" ] || fail "several ports: $out"
[ "$(printf '%s\n' "$out" | wc -l)" = 4 ] || fail "several ports, a line each: $out"
report="$WINEPREFIX/drive_c/bench.csv"
[ "$(head -n1 "$report" | tr -d '\r')" = "started,ended,port,channel,period,stored,read_channel,read_period,temperature,to_work,result,failed_step,message,exit_code" ] ||
  fail "report header: $(head -n1 "$report")"
[ "$(grep -c ',passed,,,0$' "$report")" = 1 ] && [ "$(wc -l <"$report")" = 4 ] || fail "report: $(cat "$report")"
grep -q 'tests="3" failures="2"' "$WINEPREFIX/drive_c/bench.xml" || fail "JUnit: $(cat "$WINEPREFIX/drive_c/bench.xml")"
rm -f "$report" "$WINEPREFIX/drive_c/bench.xml"
sim "answer COM21 E off"
ok "several ports: $summary"

# monitor until the device vanishes: exit code 3, every reading in the file.
sim "period COM5 0.3"
sim "reports COM5 on"
wine "$exe" --port COM5 --format csv monitor --output 'C:\readings.csv' </dev/null \
  >/dev/null 2>"$work/monitor.err" &
monitor_pid=$!
sleep 2
sim "vanish COM5"
code=0
wait "$monitor_pid" || code=$?
[ "$code" = 3 ] || fail "monitor after vanish: exit code $code ($(cat "$work/monitor.err"))"
grep -q "COM5: went away" "$work/monitor.err" || fail "monitor: $(cat "$work/monitor.err")"
file="$WINEPREFIX/drive_c/readings.csv"
lines=$(($(wc -l <"$file") - 1))
sent=$(grep -c ' COM5 tx 54 ' "$work/sim.log")
[ "$(head -n1 "$file")" = "time,temperature,raw" ] || fail "no CSV header"
[ "$lines" -ge 3 ] && [ "$lines" = "$sent" ] || fail "monitor: $lines readings in the file, $sent reports sent"
rm -f "$file"
ok "monitor: $lines readings, then exit code 3 when COM5 vanished"

# monitor --reconnect: COM5 vanishes and comes back; the same notices as on
# Linux, once each, and the readings go on in the same file.
readings_at_least() { [ -s "$file" ] && [ $(($(wc -l <"$file") - 1)) -ge "$1" ]; }
said() { tr -d '\r' <"$work/monitor.err" | grep -qF "$1"; }
sim "restart COM5"
sim "period COM5 0.3"
wine "$exe" --port COM5 --format csv monitor --reconnect --duration 30 --output 'C:\readings.csv' \
  </dev/null >/dev/null 2>"$work/monitor.err" &
monitor_pid=$!
until_true 20 readings_at_least 2 || fail "monitor --reconnect: no readings ($(cat "$work/monitor.err"))"
sim "vanish COM5"
until_true 10 said "waiting for COM5: not found" || fail "monitor --reconnect: $(cat "$work/monitor.err")"
before=$(($(wc -l <"$file") - 1))
sim "restart COM5"
sim "period COM5 0.3"
until_true 10 said "COM5: open again" || fail "monitor --reconnect: $(cat "$work/monitor.err")"
until_true 10 readings_at_least $((before + 2)) || fail "monitor --reconnect: no readings after the return"
kill "$monitor_pid" 2>/dev/null
wait "$monitor_pid" 2>/dev/null
notices=$(tr -d '\r' <"$work/monitor.err")
[ "$notices" = $'sensorctl monitor: waiting for COM5: not found (no such port)\nsensorctl monitor: COM5: open again' ] ||
  fail "monitor --reconnect said: $notices"
rm -f "$file"
ok "monitor --reconnect: COM5 waited for and read again ($before readings before, more after)"
