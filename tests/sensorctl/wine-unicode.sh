#!/usr/bin/env bash
# sensorctl.exe under Wine as on a Russian Windows (code page 1251):
# Cyrillic on its command line, in a broker's password in the environment,
# in the paths that a UTF-8 configuration and the command line name, in the
# configuration's own path, and in the folder it runs from, as service
# install says it and registers it. Every text it writes is UTF-8.
#
# The prefix runs with a ru_RU.UTF-8 locale made here (LOCPATH): Wine then
# has code page 1251 (GetACP, as with LC_ALL=ru_RU.CP1251) and the host's
# file names and arguments in UTF-8. With ru_RU.CP1251, which this host has
# not generated, Wine takes the host's charset for 7-bit ASCII and no
# Cyrillic reaches a program or a file name at all.
# Usage: wine-unicode.sh SENSORCTL_EXE MODULE_SIM   (WINEPREFIX from tools/wine-ctest.sh)
set -uo pipefail
exe=$1 sim_py=$2
work=$(mktemp -d)
sim_pid="" broker_pid="" sub_pid=""
drive_c=$WINEPREFIX/drive_c
data="$drive_c/Данные" programs="$drive_c/Программы"
cleanup() {
  for pid in $sub_pid $broker_pid $sim_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work" "$data" "$programs" "$drive_c/kitchen.conf" "$drive_c/ProgramData/sensorctl/kitchen.conf"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
# shellcheck source=tests/win32/wine-script-lib.sh
source "$(dirname "$0")/../win32/wine-script-lib.sh"

localedef -i ru_RU -f UTF-8 "$work/ru_RU.UTF-8" 2>"$work/localedef.err" ||
  fail "the ru_RU.UTF-8 locale cannot be made: $(cat "$work/localedef.err")"
export LOCPATH=$work
export LC_ALL=ru_RU.UTF-8 2>/dev/null  # bash itself does not see LOCPATH
exe="$programs/sensorctl.exe"

mkdir -p "$data" "$programs"
cp "$1" "$exe"

python3 "$sim_py" --prefix "$WINEPREFIX" --port COM5=module --period 0.3 --grace 0 --log "$work/sim.log" \
  --control-file "$work/control" </dev/null >/dev/null 2>"$work/sim.err" &
sim_pid=$!
until_true 10 test -s "$work/control" || fail "the simulator did not come up: $(cat "$work/sim.err")"

run 0 --port COM5 --format influx monitor --duration 1.5 --name Кухня
first=${out%%$'\n'*}
[[ $first == 'temperature,sensor=Кухня value='* ]] || fail "--name Кухня: $out$err"
ok "--name Кухня: $first"

# A broker's password in the environment, Cyrillic too.
login_broker gateway 'пароль'
mosquitto_sub -h 127.0.0.1 -p "$port" -u gateway -P 'пароль' -v -t 'sensorctl/#' >"$work/sub.log" 2>&1 &
sub_pid=$!
SENSORCTL_TEST_PASSWORD='пароль' run 0 --port COM5 monitor --duration 2 --name Кухня \
  --mqtt "mqtt://127.0.0.1:$port" --mqtt-user gateway --mqtt-password-env SENSORCTL_TEST_PASSWORD
until_true 5 grep -q '^sensorctl/Кухня/temperature ' "$work/sub.log" || fail "no reading at the broker: $(cat "$work/sub.log") $err"
ok "--mqtt-password-env with a Cyrillic password: $(grep -m1 '^sensorctl/Кухня/temperature ' "$work/sub.log")"

# A UTF-8 configuration naming a Cyrillic path, and in a Cyrillic folder
# itself; the report named on the command line, written twice (the second
# time its header is read back).
printf '%s\n' 'port = "COM5"' 'format = "json"' '[monitor]' "output = 'C:\\Данные\\r.jsonl'" >"$drive_c/kitchen.conf"
run 0 --config 'C:\kitchen.conf' monitor --duration 1.5
[ -s "$data/r.jsonl" ] || fail "output = 'C:\\Данные\\r.jsonl': nothing written ($err; $(ls "$drive_c"))"
head -n1 "$data/r.jsonl" | python3 -c 'import json, sys; json.loads(sys.stdin.readline())' ||
  fail "r.jsonl: $(head -n1 "$data/r.jsonl")"
ok "output = 'C:\\Данные\\r.jsonl': $(wc -l <"$data/r.jsonl") readings"
cp "$drive_c/kitchen.conf" "$data/кухня.conf"
run 0 --config 'C:\Данные\кухня.conf' monitor --duration 1
ok "--config C:\\Данные\\кухня.conf: read"

for _ in 1 2; do
  run 0 --port COM5 program --channel 2 --period 5 --report 'C:\Данные\отчёт.csv'
done
[ "$(grep -c ',passed,' "$data/отчёт.csv")" = 2 ] || fail "--report C:\\Данные\\отчёт.csv: $(cat "$data/отчёт.csv" 2>&1)"
ok "--report C:\\Данные\\отчёт.csv: two passes in one file"

# Run from a Cyrillic folder: said in UTF-8 and registered as it is.
run 2 service install AUX --config 'C:\kitchen.conf'
[[ $err == *'"AUX": a Windows device name'* ]] || fail "service install AUX: $err"
run 0 service install kitchen --config 'C:\Данные\кухня.conf'
[[ $out == *'runs "C:\Программы\sensorctl.exe" --config "C:\ProgramData\sensorctl\kitchen.conf" monitor'* ]] ||
  fail "service install: $out$err"
ok "service install: $out"
image=$(wine reg query 'HKLM\System\CurrentControlSet\Services\sensorctl-kitchen' /v ImagePath </dev/null |
  iconv -f CP866 -t UTF-8 | tr -d '\r')
[[ $image == *'"C:\Программы\sensorctl.exe" --config'* ]] || fail "ImagePath: $image"
ok "registered: $(grep ImagePath <<<"$image" | sed 's/^ *//')"
run 0 service uninstall kitchen
