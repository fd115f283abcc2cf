#!/usr/bin/env bash
# sensorctl.exe under Wine on ports that never complete an operation by
# themselves, as a UART with nothing behind it (Wine's own com1 on the
# host's /dev/ttyS0) or with flow control holding: a silent port whose event
# wait Wine serves with a polling thread that no cancellation reaches, and a
# port whose writes never complete (its output held by flow control). Every
# exchange ends within its time-out with the native tool's message, and
# --port auto goes on to the next port.
# Usage: wine-stuck-port.sh SENSORCTL_EXE MODULE_SIM MODEM_LINES_C
#        (WINEPREFIX from tools/wine-ctest.sh)
set -uo pipefail
exe=$1 sim_py=$2 shim_c=$3
work=$(mktemp -d)
sim_pid="" filler_pid=""
cleanup() {
  for pid in $sim_pid $filler_pid; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
ok() { echo "ok: $*"; }
# shellcheck source=tests/win32/wine-script-lib.sh
source "$(dirname "$0")/../win32/wine-script-lib.sh"

# Wine's 32-bit loader, started directly: the preloaded library is 32-bit,
# and no 64-bit program may come between (its loader would complain).
loader=$(sed -n 's/^wine32=//p' "$(readlink -f "$(command -v wine)")" 2>/dev/null)
[ -x "${loader:-}" ] || loader=/usr/lib/wine/wine
[ -x "$loader" ] || fail "no 32-bit Wine loader"
clang --target=i386-linux-gnu -shared -fPIC -nostdlib -O2 -o "$work/modem-lines.so" "$shim_c" ||
  fail "the modem-lines library did not build"
# A hang is the fault this test looks for: it ends as exit code 124.
wine() { timeout 30 env LD_PRELOAD="$work/modem-lines.so" "$loader" "$@"; }

# COM2: a port whose output flow control holds (stopped as by an XOFF that
# no XON follows), so that no write to it completes.
PYTHONPATH="$(dirname "$0")/../../tools" python3 -B -c '
import os, signal, sys, termios, time
from ptycom import links
from ptycom.ptydevice import PtyDevice
device = PtyDevice()
termios.tcflow(device.slave, termios.TCOOFF)
link = links.dosdevices_link(os.path.join(sys.argv[1], "dosdevices"), "COM2")
links.make(link, device.target, replace=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
try:
    print("ready", flush=True)
    time.sleep(600)
finally:
    links.remove(link, device.target)
' "$WINEPREFIX" >"$work/filler.out" 2>&1 &
filler_pid=$!
# COM3 silent, COM4 the module.
python3 "$sim_py" --prefix "$WINEPREFIX" --port COM3=silent --port COM4=module --grace 0 \
  --do "reports COM4 off" --log "$work/sim.log" --control-file "$work/control" \
  </dev/null >/dev/null 2>"$work/sim.err" &
sim_pid=$!
until_true 10 test -s "$work/control" || fail "the simulator did not come up: $(cat "$work/sim.err")"
until_true 10 grep -q ready "$work/filler.out" || fail "COM2 was not made: $(cat "$work/filler.out")"

# Seconds since $started, to two places.
since() { awk -v from="$started" -v now="$EPOCHREALTIME" 'BEGIN { printf "%.2f\n", now - from }'; }
# quick SECONDS LIMIT: true when SECONDS is below LIMIT.
quick() { awk -v took="$1" -v limit="$2" 'BEGIN { exit !(took < limit) }'; }

started=$EPOCHREALTIME
run 5 --port COM3 link
took=$(since)
[[ $err == *"sensorctl link: no answer to the link check within 100 ms" ]] || fail "silent COM3: $err"
quick "$took" 5 || fail "the link check on silent COM3 took ${took} s"
ok "COM3, a UART with nothing behind it: no answer within 100 ms, exit code 5, in ${took} s"
# The library took effect: Wine waited on COM3's events in its polling
# thread, and no wait failed for want of modem lines.
WINEDEBUG=-all,trace+comm wine "$exe" --port COM3 link </dev/null >/dev/null 2>"$work/trace"
grep -aq 'wait_for_event' "$work/trace" || fail "Wine did not wait on COM3's events"
! grep -aq 'get_modem_status failed' "$work/trace" || fail "COM3 has no modem lines: the test cannot show the wait"

started=$EPOCHREALTIME
run 3 --port COM2 link
took=$(since)
[[ $err == *"sensorctl link: COM2: went away (the write failed)" ]] || fail "COM2 that takes no writes: $err"
quick "$took" 5 || fail "the write to COM2 took ${took} s"
ok "COM2, whose writes never complete: $err, exit code 3, in ${took} s"

started=$EPOCHREALTIME
run 0 --port auto --format json link
took=$(since)
[[ $out == '{"command":"link","port":"COM4","ok":true'* ]] || fail "auto: $out"
quick "$took" 10 || fail "auto took ${took} s"
ok "auto past COM2 and COM3 to the module on COM4 in ${took} s: $out"

# Answers and reports come through the same waits.
run 0 --port COM4 read
[[ $out == "COM4: channel 1, period 1, temperature "* ]] || fail "read on COM4: $out"
ok "read on COM4: $out"

started=$EPOCHREALTIME
run 0 --port COM3 monitor --duration 2
took=$(since)
quick "$took" 6 || fail "monitor --duration 2 on silent COM3 took ${took} s"
ok "monitor --duration 2 on silent COM3 ended in ${took} s"
