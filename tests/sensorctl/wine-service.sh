#!/usr/bin/env bash
# sensorctl.exe as a Windows service under Wine's service control manager,
# in a prefix of its own whose services' Event Log reports are traced to a
# file: the bad input first (nothing registered by it), then install,
# `net start` with the radio module absent (waited for, running), the module
# back (readings at a real Mosquitto, which takes the password from the file
# the configuration names, and Home Assistant's discovery), `net stop`
# (availability offline, stopped with exit code 0), a bad configuration
# (stopped with the service-specific code 2, said in the Event Log), and
# uninstall (gone from the registry, the configuration kept).
# Usage: wine-service.sh SENSORCTL_EXE MODULE_SIM SERVICE_STATUS_EXE
set -uo pipefail
exe=$1 sim_py=$2 status_exe=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
sim_pid="" broker_pid="" sub_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1
  for pid in $sub_pid $broker_pid $sim_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- Event Log:" >&2; grep -a 'eventlog:ReportEventW' "$work/wine.log" >&2
  echo "--- broker:" >&2; tail -n 5 "$work/sub.log" >&2
  exit 1
}
ok() { echo "ok: $*"; }
# shellcheck source=tests/win32/wine-script-lib.sh
source "$here/../win32/wine-script-lib.sh"

# shellcheck source=tools/wine-prefix.sh
source "$here/../../tools/wine-prefix.sh"
wine_prefix_from_template "$work/prefix"
wine_prefix_use "$work/prefix"
export WINEDEBUG=-all,trace+eventlog,err+eventlog,warn+eventlog WINE_PREFIX_BOOT_LOG=$work/wine.log
wine_prefix_boot plain
export WINEDEBUG=-all
logged() { grep -aqF "ReportEventW L\"$1" "$work/wine.log"; }

key='HKLM\System\CurrentControlSet\Services\sensorctl-gw'
# The service's registry key, nothing when it has none (reg then fails).
registered() {
  local entry
  entry=$(wine reg query "$key" </dev/null 2>/dev/null) && tr -d '\r' <<<"$entry"
}
status() { wine "$status_exe" sensorctl-gw "$@" </dev/null | tr -d '\r'; }
data="$WINEPREFIX/drive_c/ProgramData/sensorctl"

# The module on COM5, gone at first; a broker that wants a login.
python3 "$sim_py" --prefix "$WINEPREFIX" --port COM5=module --period 0.3 --grace 0 --do "vanish COM5 now" \
  --log "$work/sim.log" --control-file "$work/control" </dev/null >/dev/null 2>"$work/sim.err" &
sim_pid=$!
until_true 10 test -s "$work/control" || fail "the simulator did not come up: $(cat "$work/sim.err")"
login_broker gateway 'se cret'
mosquitto_sub -h 127.0.0.1 -p "$port" -u gateway -P 'se cret' -v -t 'sensorctl/#' -t 'homeassistant/#' \
  >"$work/sub.log" 2>&1 &
sub_pid=$!
at_broker() { grep -qF -- "$1" "$work/sub.log"; }

# The configuration: the port, the broker, the password in a file beside it.
cat >"$work/gw.conf" <<CONF
port = "COM5"
format = "json"
[monitor]
mqtt = "mqtt://127.0.0.1:$port"
name = "gw"
ha-discovery = true
mqtt-user = "gateway"
mqtt-password-file = 'C:\\ProgramData\\sensorctl\\gw.password'
output = 'C:\\readings.jsonl'
CONF

# -- bad input: each a clear message and an exit code, nothing registered --
run 10 service uninstall gw
[[ $err == *"sensorctl-gw: no service of that name is registered"* ]] || fail "uninstall of none: $err"
run 2 service install 'g w' --config 'Z:'"${work//\//\\}"'\gw.conf'
[[ $err == *"letters, digits, '-' and '_' only"* ]] || fail "a bad name: $err"
run 2 service install gw --config 'C:\no\such.conf'
run 2 service install gw
[[ $err == *"no configuration C:\\ProgramData\\sensorctl\\gw.conf: give one with --config FILE"* ]] ||
  fail "no configuration: $err"
# What the monitor would refuse at its start is refused at the install.
printf 'port = "COM5"\n[monitor]\nmqtt-password = "x"\n' >"$work/secret.conf"
run 2 service install gw --config 'Z:'"${work//\//\\}"'\secret.conf'
[[ $err == *"secret.conf: monitor.mqtt-password: a password never goes in the configuration file"* ]] ||
  fail "a password in the file: $err"
printf 'port = "COM5"\nbaud = 9600\n' >"$work/unknown.conf"
run 2 service install gw --config 'Z:'"${work//\//\\}"'\unknown.conf'
[[ $err == *"unknown.conf: unknown key baud"* ]] || fail "an unknown key: $err"
# The settings as the monitor checks them at its start, by the monitor's own check.
bad_settings=(
  'port = "COM5"\n[monitor]\nmqtt = "ftp://127.0.0.1"\n|ftp://127.0.0.1'
  'port = "COM5"\n[monitor]\nmqtt = "mqtt://127.0.0.1"\nname = "a/b"\n|a/b'
  'port = "COM5"\n[monitor]\nmqtt = "mqtt://127.0.0.1"\nmqtt-user = "u"\nmqtt-password-file = '"'"'C:\\no\\such.password'"'"'\n|such.password'
  'port = ""\n[monitor]\n|--port is empty'
  'port = "COM5"\n[monitor]\nname = "lab"\n|--name requires --mqtt'
)
for case in "${bad_settings[@]}"; do
  printf "${case%%|*}" >"$work/settings.conf"
  run 2 service install gw --config 'Z:'"${work//\//\\}"'\settings.conf'
  [[ $err == *"${case##*|}"* ]] || fail "settings the monitor refuses at start (${case##*|}): $err"
done
[ -z "$(registered)" ] || fail "registered by bad input: $(registered)"
[ ! -e "$data/gw.conf" ] || fail "a refused configuration was kept"
ok "bad input: uninstall of none (10), a bad name, a missing file, no configuration, a password in the file, an unknown key, settings the monitor refuses at its start (2); nothing registered or kept"

# -- install, as the README does it: the folder and the password file first --
mkdir -p "$data"
printf 'se cret\n' >"$data/gw.password"
run 0 service install gw --config 'Z:'"${work//\//\\}"'\gw.conf'
cmp -s "$work/gw.conf" "$data/gw.conf" || fail "the configuration was not kept in $data"
entry=$(registered)
[[ $entry == *'ImagePath    REG_SZ    "'*'sensorctl.exe" --config "C:\ProgramData\sensorctl\gw.conf" monitor'* ]] ||
  fail "ImagePath: $entry"
[[ $entry == *"Start    REG_DWORD    0x2"* ]] || fail "not started with the system: $entry"
[[ $entry == *"DisplayName    REG_SZ    sensorctl monitor gw (temperature sensor readings)"* ]] || fail "$entry"
source_key=$(wine reg query 'HKLM\System\CurrentControlSet\Services\EventLog\Application\sensorctl' </dev/null |
  tr -d '\r')
[[ $source_key == *"EventMessageFile    REG_EXPAND_SZ    "*"sensorctl.exe"* ]] || fail "Event Log source: $source_key"
[[ $(status --config) == "start=auto"* ]] || fail "$(status --config)"
run 10 service install gw --config 'Z:'"${work//\//\\}"'\gw.conf'
[[ $err == *"sensorctl-gw is registered already"* ]] || fail "installed twice: $err"
[ "$(registered)" = "$entry" ] || fail "the second install changed the service"
ok "installed: $(grep ImagePath <<<"$entry" | sed 's/^ *//'); a second install refused (10)"

# -- start with the module absent: running, waiting for it --
wine net start sensorctl-gw </dev/null >/dev/null 2>&1 || fail "net start: exit code $?"
state=$(status --wait RUNNING 20) || fail "not running: $state"
[ "$state" = "state=RUNNING exit=0 specific=0 accepts=stop,shutdown,preshutdown" ] || fail "$state"
until_true 10 logged "sensorctl monitor: waiting for COM5: not found" || fail "no notice of the absent port"
logged "sensorctl-gw running" || fail "no notice of the start"
until_true 10 at_broker "sensorctl/gw/availability offline" || fail "availability while the port is absent"
ok "net start, the module absent: $state, waiting for COM5 (Event Log), offline at the broker"

# -- the module back: readings at the broker --
sim "restart COM5"
sim "period COM5 0.3"
until_true 10 logged "sensorctl monitor: COM5: open\"" || fail "the port's return not noticed"
until_true 15 at_broker "sensorctl/gw/availability online" || fail "not online"
readings() { grep -c '^sensorctl/gw/temperature {"time":' "$work/sub.log"; }
readings_at_least() { [ "$(readings)" -ge "$1" ]; }
until_true 15 readings_at_least 3 || fail "no readings at the broker"
at_broker "homeassistant/device/sensorctl_gw/config {" || fail "no discovery config"
ok "the module back: $(readings) readings at the broker (logged in with the password file), discovery, online"

# -- stop: as SIGTERM on Linux --
wine net stop sensorctl-gw </dev/null >/dev/null 2>&1 || fail "net stop: exit code $?"
state=$(status --wait STOPPED 20) || fail "not stopped: $state"
[ "$state" = "state=STOPPED exit=0 specific=0 accepts=none" ] || fail "$state"
until_true 10 bash -c "tail -n 1 '$work/sub.log' | grep -qx 'sensorctl/gw/availability offline'" ||
  fail "offline is not the last word at the broker: $(tail -n 2 "$work/sub.log")"
until_true 10 logged "sensorctl-gw stopped" || fail "no notice of the stop"
lines=$(wc -l <"$WINEPREFIX/drive_c/readings.jsonl")
[ "$lines" -ge 3 ] || fail "the output file has $lines readings"
ok "net stop: $state, offline last at the broker, $lines readings in the file"

# -- a bad configuration: stopped with its own code, said in the Event Log --
cp "$data/gw.conf" "$work/good.conf"
printf 'port = "COM5"\nbaud = 9600\n' >"$data/gw.conf"
wine net start sensorctl-gw </dev/null >/dev/null 2>&1
state=$(status --wait STOPPED 20) || fail "a bad configuration still runs: $state"
[ "$state" = "state=STOPPED exit=1066 specific=2 accepts=none" ] || fail "a bad configuration: $state"
until_true 10 logged "sensorctl-gw ended with exit code 2: sensorctl: --config C:\\\\ProgramData\\\\sensorctl\\\\gw.conf: unknown key baud" ||
  fail "the bad configuration not in the Event Log"
ok "a bad configuration: $state (ERROR_SERVICE_SPECIFIC_ERROR, 2), the cause in the Event Log"

# -- uninstall: stopped, gone, the configuration kept --
cp "$work/good.conf" "$data/gw.conf"
wine net start sensorctl-gw </dev/null >/dev/null 2>&1
status --wait RUNNING 20 >/dev/null || fail "not running again"
onlines() { [ "$(grep -c '^sensorctl/gw/availability online$' "$work/sub.log")" -ge 2 ]; }
until_true 15 onlines || fail "not online again"
run 0 service uninstall gw
[[ $out == *"sensorctl-gw stopped and removed; its configuration stays in C:\\ProgramData\\sensorctl\\gw.conf"* ]] ||
  fail "uninstall: $out"
[ -z "$(registered)" ] || fail "still registered: $(registered)"
[[ $(status) == "no such service" ]] || fail "the manager still has it: $(status)"
[ -f "$data/gw.conf" ] && [ -f "$data/gw.password" ] || fail "the configuration went with the service"
until_true 10 bash -c "tail -n 1 '$work/sub.log' | grep -qx 'sensorctl/gw/availability offline'" ||
  fail "uninstalled while running: not offline at the end"
ok "uninstall of the running service: stopped (offline), gone from the registry, the configuration kept"

# -- a failure a new start may mend (the broker not there at start, exit 7):
# the manager is told nothing, as after a crash, so that its recovery starts
# it again (Wine's manager has no recovery: it keeps the last state it was told) --
closed=$(free_port)
printf 'port = "COM5"\n[monitor]\nmqtt = "mqtt://127.0.0.1:%s"\n' "$closed" >"$work/nobroker.conf"
run 0 service install nobroker --config 'Z:'"${work//\//\\}"'\nobroker.conf'
wine net start sensorctl-nobroker </dev/null >/dev/null 2>&1
until_true 20 logged "sensorctl-nobroker ended with exit code 7 (restarted by the service's recovery): sensorctl monitor: MQTT: cannot connect to mqtt://127.0.0.1:$closed" ||
  fail "exit code 7 not said in the Event Log"
state=$(wine "$status_exe" sensorctl-nobroker </dev/null | tr -d '\r')
[[ $state != "state=STOPPED"* ]] || fail "the manager was told a stop, which its recovery does not restart: $state"
ok "the broker absent at start: exit code 7 in the Event Log, the manager told no stop ($state)"
