# Sourced by the end-to-end scenarios: the simulated module, the real
# configurator under Wine, and window-probe to read and drive it.
# Needs DISPLAY and WINEPREFIX (tools/wine-ctest.sh) and the variables
# EXE, PROBE_EXE and SIM (the configurator, the probe, tools/module-sim.py).

work=$(mktemp -d)
program_pid=""
sim_pid=""
sim_control=""

cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  if [ -n "$sim_pid" ]; then
    kill "$sim_pid" 2>/dev/null
    wait "$sim_pid" 2>/dev/null
  fi
  [ -n "${KEEP_LOG:-}" ] && cp "$work/sim.log" "$KEEP_LOG" 2>/dev/null
  rm -rf "$work"
  true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/sim.log" ]; then
    echo "--- the module's log, last lines:" >&2
    tail -n 25 "$work/sim.log" >&2
  fi
  exit 1
}
ok() { echo "ok: $*"; }

# start_sim NAME=ROLE... [-- more simulator options]: ports of the prefix.
start_sim() {
  local args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=(--port "$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  python3 "$SIM" "${args[@]}" --log "$work/sim.log" --control-file "$work/control" \
    --seed 7 "$@" </dev/null >/dev/null 2>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/control" ] && break
    kill -0 "$sim_pid" 2>/dev/null || fail "the simulator ended: $(cat "$work/sim.err")"
    sleep 0.05
  done
  [ -s "$work/control" ] || fail "the simulator did not come up"
  sim_control=$(cat "$work/control")
}

# sim REQUEST...: one control request; prints the reply's text after "ok".
sim() {
  local reply
  exec 9<>"/dev/tcp/127.0.0.1/$sim_control" || fail "no simulator control"
  printf '%s\n' "$*" >&9
  IFS= read -r -t 10 reply <&9 || fail "no reply to: $*"
  exec 9>&-
  case "$reply" in
    ok*) reply=${reply#ok}; printf '%s\n' "${reply# }" ;;
    *) fail "simulator: $* -> $reply" ;;
  esac
}

# expect_rx PORT HEX [MS]: the host wrote exactly these bytes since the last take.
expect_rx() {
  local port=$1 want=$2 ms=${3:-2000} count got
  count=$(wc -w <<<"$want")
  got=$(sim take "$port" "$count" "$ms")
  [ "$got" = "${want// /}" ] || fail "bytes from the host on $port: expected [$want], got [$got]"
  ok "$port received [$want]"
}

# expect_no_rx PORT MS: the host wrote nothing more.
expect_no_rx() {
  local got
  got=$(sim take "$1" 1 "$2")
  [ -z "$got" ] || fail "bytes from the host on $1: expected none, got [$got]"
  ok "$1 received nothing more"
}

start_program() {
  wine "$EXE" </dev/null >/dev/null 2>&1 &
  program_pid=$!
  probe wait-window 30000 || fail "the window did not come up"
}

probe() { wine "$PROBE_EXE" "$@" </dev/null; }
# probe_script LINES...: commands with non-ASCII words go through the probe's stdin.
probe_script() { printf '%s\n' "$@" | wine "$PROBE_EXE" -; }

# expect WHAT WANTED PROBE-COMMAND...
expect() {
  local what=$1 wanted=$2 got
  shift 2
  got=$(probe "$@") || fail "$what: window-probe $* failed"
  [ "$got" = "$wanted" ] || fail "$what: expected [$wanted], got [$got]"
  ok "$what"
}

# eventually WHAT WANTED MS PROBE-COMMAND...: the answer becomes WANTED within MS,
# with the pointer moving over the window meanwhile: the program reads the
# line only when it wakes up.
eventually() {
  local what=$1 wanted=$2 ms=$3 got="" deadline
  shift 3
  deadline=$(( $(date +%s%N) / 1000000 + ms ))
  while :; do
    got=$(probe "$@") || fail "$what: window-probe $* failed"
    [ "$got" = "$wanted" ] && { ok "$what"; return 0; }
    [ $(( $(date +%s%N) / 1000000 )) -ge "$deadline" ] && break
    wake
  done
  fail "$what: expected [$wanted], got [$got]"
}

# A pointer movement over the window: a wake-up, and so one poll.
wake_x=60
wake() {
  wake_x=$(( wake_x == 60 ? 64 : 60 ))
  xdotool mousemove "$wake_x" 200
  sleep 0.05
}

# wakes N: N wake-ups 100 ms apart.
wakes() { for _ in $(seq "$1"); do wake; sleep 0.05; done; }

# close_program HOW: the caption button (button, the default) or Alt+F4 (keys);
# exit code 0.
close_program() {
  probe close "${1:-button}" 5000 || fail "the window did not close"
  for _ in $(seq 100); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "the process still runs after its window closed"
  local code=0
  wait "$program_pid" || code=$?
  program_pid=""
  [ "$code" = 0 ] || fail "exit code $code"
  ok "closed, exit code 0"
}

# expect_box TITLE TEXT BUTTONS DEFAULT, then press ANSWER.
answer_box() {
  local wanted answer=$5
  wanted=$(printf '%s\n' "$1" "$2" "$3" "$4")
  expect "box: $2" "$wanted" box-wait 5000
  probe box-press "$answer" || fail "pressing $answer"
}

# shellcheck source=tests/e2e/texts.sh
source "$(dirname "${BASH_SOURCE[0]}")/texts.sh"
