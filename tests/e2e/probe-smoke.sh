#!/usr/bin/env bash
# The configurator with no COM port at all, read and driven through
# window-probe as a user would: the start-up state that a scan finding
# nothing leaves, the three port error boxes of a send, the confirmation of
# EXIT answered No, and Alt+F4 ending the process with exit code 0.
# Needs DISPLAY and WINEPREFIX, as tools/wine-ctest.sh provides them.
# Usage: probe-smoke.sh CONFIGURATOR_EXE WINDOW_PROBE_EXE
set -euo pipefail
EXE=$1
PROBE_EXE=$2
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"

# Wine links COM1 to /dev/ttyS0 on its own; tools/wine-ctest.sh removes every link.
if compgen -G "$WINEPREFIX/dosdevices/com*" >/dev/null; then
  fail "the prefix has COM port links: $(ls "$WINEPREFIX"/dosdevices/com*)"
fi

start_program
ok "the window is up, start-up over"

# -- what the scan of twenty absent ports leaves --
expect "port status text" "$ModuleNotFound" text PortStatusText
expect "port status in ErrorColor" "255,0,0" ink PortStatusText
expect "no port listed" "" items PortCombo
expect "no port selected" "" text PortCombo
expect "channel list" "$(printf '%s\n' 1 2 3 4 5 6)" items ChannelCombo
expect "channel shown" "1" text ChannelCombo
expect "period shown" "1" text PeriodCombo
expect "link status empty" "" text LinkStatusText
expect "log empty" "" log
expect "ChannelLabel in PendingColor" "255,158,145" colour ChannelLabel
expect "PeriodLabel in PendingColor" "255,158,145" colour PeriodLabel
expect "TemperatureField in ReadoutColor" "0,255,255" colour TemperatureField
expect "LogBox in LogColor" "204,252,12" colour LogBox
probe no-box 300 || fail "a box is shown at start"

# -- a send without a port: one port error box per write, command and two bytes --
port_error=$(printf '%s\n' "$PortErrorTitle" "$PortErrorText" "OK" "OK")
probe click SendButton || fail "clicking SendButton"
for n in 1 2 3; do
  expect "port error box $n of 3" "$port_error" box-wait 5000
  probe box-press OK || fail "pressing OK in port error box $n"
done
probe no-box 1500 || fail "a fourth box after the send"
echo "ok: no fourth box"
expect "link status still empty" "" text LinkStatusText
expect "ChannelLabel still pending" "255,158,145" colour ChannelLabel

# -- EXIT asks first; No ends the action, nothing is sent (so no port error box) --
confirmation=$(printf '%s\n' "$Title" \
  "$ConfirmText" \
  "Yes No" "No")
probe click ExitButton || fail "clicking ExitButton"
expect "confirmation box, No the default" "$confirmation" box-wait 5000
probe box-press No || fail "pressing No"
probe no-box 1500 || fail "a box after the confirmation was answered No"
echo "ok: nothing after No"

# -- Alt+F4 closes the window; the process ends with exit code 0 --
close_program keys
