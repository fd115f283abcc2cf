#!/usr/bin/env bash
# The setup program as a user gets it (cpack -G NSIS from this build), run
# silently in a Wine prefix of its own: /S /PATH=all /D=FOLDER installs the
# programs, the README and the example configuration, the Start-menu
# shortcut, the entry under Apps & features and the folder on PATH; a
# service installed with the installed sensorctl runs; then the uninstaller
# (/S) stops and removes that service and takes every program file, the
# shortcut, the entry and the PATH entry away, and leaves the service's
# configuration in %ProgramData%\sensorctl.
# Usage: setup-program.sh CPACK CPACK_CONFIG SERVICE_STATUS_EXE
set -uo pipefail
cpack=$1 cpack_config=$2 status_exe=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
cleanup() {
  wineserver -k >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
# shellcheck source=tests/win32/wine-script-lib.sh
source "$here/wine-script-lib.sh"

pack_setup "$cpack" "$cpack_config"
ok "cpack -G NSIS: $(basename "$setup"), $(($(stat -c %s "$setup") / 1024)) KiB"

# shellcheck source=tools/wine-prefix.sh
source "$here/../../tools/wine-prefix.sh"
wine_prefix_from_template "$work/prefix"
wine_prefix_use "$work/prefix"
wine_prefix_boot plain
drive=$WINEPREFIX/drive_c
# reg_value KEY [VALUE]: the key's lines (one value's with VALUE); nothing when it has none.
reg_value() {
  local entry
  if [ $# -gt 1 ]; then entry=$(wine reg query "$1" /v "$2" </dev/null 2>/dev/null); else
    entry=$(wine reg query "$1" </dev/null 2>/dev/null); fi && tr -d '\r' <<<"$entry"
}
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Configurator24L01'
environment='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
folder=$drive/Apps/Configurator24L01

# -- the silent install --
cp "$setup" "$drive/setup.exe"
code=0
wine 'C:\setup.exe' /S /PATH=all '/D=C:\Apps\Configurator24L01' </dev/null >"$work/setup.log" 2>&1 || code=$?
[ "$code" = 0 ] || fail "setup /S: exit code $code ($(cat "$work/setup.log"))"
for file in bin/configurator.exe bin/sensorctl.exe README.md examples/gateway.conf Uninstall.exe; do
  [ -f "$folder/$file" ] || fail "not installed: $file ($(cd "$folder" 2>/dev/null && find . -type f))"
done
cmp -s "$folder/examples/gateway.conf" "$here/../../packaging/windows/gateway.conf" || fail "another example"
shortcut=$(find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" -name 'Configurator 24L01+.lnk')
[ -n "$shortcut" ] || fail "no Start-menu shortcut"
strings -a "$shortcut" | grep -qi 'bin\\configurator.exe' ||
  strings -a -el "$shortcut" | grep -qi 'bin\\configurator.exe' || fail "the shortcut does not start the configurator"
link=$(find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" -name 'sensorctl page.url')
[ -n "$link" ] || fail "no Start-menu entry for the page"
grep -q '^URL=http://127.0.0.1:8424/' "$link" || fail "the page's entry opens $(grep URL "$link")"
entry=$(reg_value "$uninstall_key")
[[ $entry == *"DisplayName    REG_SZ    Configurator 24L01+ and sensorctl 0.1.0"* ]] || fail "Uninstall entry: $entry"
[[ $entry == *'UninstallString    REG_SZ    "C:\Apps\Configurator24L01\Uninstall.exe"'* ]] || fail "$entry"
[[ $(reg_value "$environment" Path) == *'C:\Apps\Configurator24L01\bin'* ]] ||
  fail "not on PATH: $(reg_value "$environment" Path)"
ok "setup /S /PATH=all /D=: the programs, README, example, the Uninstall entry, bin on PATH, ${shortcut#"$drive"/}, ${link#"$drive"/}"

# -- the installed sensorctl: a service of its own, running --
page_port=$(free_port)
printf 'port = "COM5"\n[monitor]\noutput = '"'"'C:\\readings.jsonl'"'"'\nhttp = "0.0.0.0:%s"\n' "$page_port" >"$drive/bench.conf"
wine 'C:\Apps\Configurator24L01\bin\sensorctl.exe' service install bench --config 'C:\bench.conf' \
  </dev/null >"$work/out" 2>&1 || fail "service install: $(cat "$work/out")"
grep -q "its page, once it runs: http://127.0.0.1:$page_port/" "$work/out" || fail "no page said: $(cat "$work/out")"
wine net start sensorctl-bench </dev/null >/dev/null 2>&1 || fail "net start: exit code $?"
state=$(wine "$status_exe" sensorctl-bench --wait RUNNING 20 </dev/null | tr -d '\r') || fail "not running: $state"
page() { python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=5).read().decode())' "$1"; }
until_true 20 page "http://127.0.0.1:$page_port/api/state" >/dev/null || fail "the service serves no page"
[[ $(page "http://127.0.0.1:$page_port/") == *'<title>sensor · sensorctl</title>'* ]] || fail "another page"
ok "the installed sensorctl: service sensorctl-bench $state, its page at the address service install said"

# -- the same setup again over it (an update) while the service runs --
code=0
wine 'C:\setup.exe' /S '/D=C:\Apps\Configurator24L01' </dev/null >"$work/setup.log" 2>&1 || code=$?
[ "$code" = 0 ] || fail "setup /S over a running service: exit code $code ($(cat "$work/setup.log"))"
cmp -s "$folder/bin/sensorctl.exe" "$work/pack/_CPack_Packages/win32/NSIS/$(basename "$setup" .exe)/bin/sensorctl.exe" ||
  fail "sensorctl.exe not updated"
state=$(wine "$status_exe" sensorctl-bench </dev/null | tr -d '\r')
[[ $state == "state=RUNNING "* ]] || fail "the service after the update: $state"
[[ $(reg_value "$environment" Path) == *'C:\Apps\Configurator24L01\bin'* ]] || fail "the update took bin off PATH"
ok "setup again (no /PATH) while the service runs: sensorctl.exe updated, still on PATH, the service still $state"

# -- the silent uninstall (it runs from a copy of itself, and returns at once) --
wine 'C:\Apps\Configurator24L01\Uninstall.exe' /S </dev/null >"$work/uninstall.log" 2>&1 ||
  fail "uninstall /S: exit code $? ($(cat "$work/uninstall.log"))"
until_true 60 test ! -e "$folder/Uninstall.exe" || fail "the uninstaller did not finish"
until_true 10 test ! -e "$folder" || fail "left in the folder: $(cd "$folder" && find .)"
[ -z "$(reg_value 'HKLM\System\CurrentControlSet\Services\sensorctl-bench')" ] || fail "the service stays"
[[ $(wine "$status_exe" sensorctl-bench </dev/null | tr -d '\r') == "no such service" ]] || fail "the manager has it"
[ -z "$(find "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs" \( -name '*.lnk' -o -name '*.url' \) \
  -path '*Configurator*')" ] || fail "shortcuts stay"
[ -z "$(reg_value "$uninstall_key")" ] || fail "the Uninstall entry stays"
[[ $(reg_value "$environment" Path) != *'Configurator24L01'* ]] || fail "still on PATH"
[ -z "$(reg_value 'HKLM\System\CurrentControlSet\Services\EventLog\Application\sensorctl')" ] ||
  fail "the Event Log source stays"
[ -f "$drive/ProgramData/sensorctl/bench.conf" ] || fail "the service's configuration went too"
ok "uninstall /S: the service stopped and removed, nothing of the programs left, bench.conf kept"
