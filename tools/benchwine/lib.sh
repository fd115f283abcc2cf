# Sourced by tools/bench-wine.sh: processes, the simulated module, the
# stamp helper, clocks and figures. Needs BIN (the Windows build's bin
# folder), SIM (tools/module-sim.py), WORK (a scratch folder), RESULTS (the
# figures file) and the Wine environment of tools/wine-env.sh.

readonly ConfClass=Configurator24L01Window
readonly BareClass=BareWindow
readonly FloorClass=SameWorkFloor

sim_pid="" sim_control="" sim_log="" wire_pid="" wire_log="" stamp_pid="" stamp_in="" stamp_out="" program_pid=""

note() { printf '  %s\n' "$*" >&2; }
die() { echo "bench-wine: $*" >&2; exit 1; }

# now VAR: the real-time clock in ns, without a subprocess.
now() {
  local t=$EPOCHREALTIME
  printf -v "$1" '%s' "$(( 10#${t/[.,]/} * 1000 ))"
}

# ms NS: a duration in ns as milliseconds with two decimals.
ms() { awk -v n="$1" 'BEGIN { printf "%.2f", n / 1e6 }'; }

# spread: "LOW-HIGH" of the numbers (ns) on stdin as ms: the first and the
# third quartile (nearest rank), so one run disturbed by the machine's other
# load moves neither end.
spread() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "-"; exit }
    lo = int((NR + 3) / 4); hi = NR + 1 - lo
    printf "%.2f-%.2f\n", v[lo] / 1e6, v[hi] / 1e6 }'
}

# median: the median of the numbers on stdin, rounded to an integer (the mean
# of the middle two for an even count); "nan" when there are none.
median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) printf "%.0f\n", v[(NR + 1) / 2]; else printf "%.0f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# calc EXPRESSION: awk arithmetic, printed as an integer.
calc() { awk "BEGIN { printf \"%.0f\", $1 }"; }

# ratio A B: A / B with two decimals, or "-" when B is zero.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0 || a == "nan" || b == "nan") print "-"; else printf "%.2f", a / b }'; }

# result SECTION FIGURE VALUE FLOOR RATIO UNIT: one row of the table.
result() { printf '%s|%s|%s|%s|%s|%s\n' "$@" >>"$RESULTS"; }

# -- the simulated module --

# start_sim NAME=ROLE... [-- more simulator options]
start_sim() {
  local args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do args+=(--port "$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  sim_log="$WORK/sim-$(date +%s%N).log"
  rm -f "$WORK/sim.control"
  python3 "$SIM" "${args[@]}" --log "$sim_log" --control-file "$WORK/sim.control" --seed 7 "$@" \
    </dev/null >/dev/null 2>"$WORK/sim.err" &
  sim_pid=$!
  for _ in $(seq 200); do
    [ -s "$WORK/sim.control" ] && break
    kill -0 "$sim_pid" 2>/dev/null || die "the simulator ended: $(cat "$WORK/sim.err")"
    sleep 0.05
  done
  [ -s "$WORK/sim.control" ] || die "the simulator did not come up"
  sim_control=$(cat "$WORK/sim.control")
  sim_calibrate
}

stop_sim() {
  [ -n "$sim_pid" ] || return 0
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  sim_pid=""
}

# sim REQUEST...: one control request; prints the reply's text after "ok".
sim() {
  local reply
  exec {sim_fd}<>"/dev/tcp/127.0.0.1/$sim_control" || die "no simulator control"
  printf '%s\n' "$*" >&"$sim_fd"
  IFS= read -r -t 10 reply <&"$sim_fd" || die "no reply to: $*"
  exec {sim_fd}>&-
  case "$reply" in
    ok*) reply=${reply#ok}; printf '%s\n' "${reply# }" ;;
    *) die "simulator: $* -> $reply" ;;
  esac
}

# The simulator stamps its log in seconds since its start (monotonic, 1 ms);
# sim_offset turns them into the real-time clock. A request that logs
# ("restart" of the spare port COM99, which nothing opens) is bracketed by
# two clock readings; the tightest of several brackets wins.
sim_calibrate() {
  local best=-1 a b t line
  for _ in 1 2 3 4 5 6 7; do
    now a; sim restart COM99 >/dev/null; now b
    line=$(grep ' COM99 restart' "$sim_log" | tail -n1)
    t=$(sim_ns "${line%% *}")
    if [ "$best" -lt 0 ] || [ $((b - a)) -lt "$best" ]; then
      best=$((b - a)); sim_offset=$(( (a + b) / 2 - t ))
    fi
  done
}

# sim_ns SECONDS: a log time (s.mmm) in ns since the simulator's start.
sim_ns() { local s=${1/./}; echo $(( 10#$s * 1000000 )); }

# sim_mark: the log's current length, for sim_first_after.
sim_mark() { wc -l <"$sim_log"; }

# sim_first_after MARK PATTERN: the real time (ns) of the first log line past
# MARK that matches the extended regular expression, or nothing.
sim_first_after() {
  local line
  line=$(tail -n +"$(( $1 + 1 ))" "$sim_log" | grep -E -m1 "$2") || return 0
  echo $(( $(sim_ns "${line%% *}") + sim_offset ))
}

# -- the wire (tools/benchwine/wire.py): ports timed in ns --

# start_wire PORT...: the ports exist once it returns.
start_wire() {
  wire_log="$WORK/wire-$(date +%s%N).log"
  rm -f "$WORK/wire.ready"
  python3 "$root/tools/benchwine/wire.py" --prefix "$WINEPREFIX" --log "$wire_log" \
    --ready "$WORK/wire.ready" "$@" </dev/null >/dev/null 2>"$WORK/wire.err" &
  wire_pid=$!
  for _ in $(seq 200); do
    [ -s "$WORK/wire.ready" ] && return 0
    kill -0 "$wire_pid" 2>/dev/null || die "the wire ended: $(cat "$WORK/wire.err")"
    sleep 0.05
  done
  die "the wire did not come up"
}

stop_wire() {
  [ -n "$wire_pid" ] || return 0
  kill "$wire_pid" 2>/dev/null || true
  wait "$wire_pid" 2>/dev/null || true
  wire_pid=""
}

wire_mark() { wc -l <"$wire_log"; }

# wire_first_after MARK PORT [SECONDS]: the time (ns) of the first byte the
# host wrote to PORT past line MARK of the wire's log, waiting for it up to
# SECONDS (2); nothing when none came.
wire_first_after() {
  local line end=$(( ${EPOCHSECONDS} + ${3:-2} ))
  while :; do
    line=$(tail -n +"$(( $1 + 1 ))" "$wire_log" | grep -m1 " $2 rx ") && break
    [ "$EPOCHSECONDS" -le "$end" ] || return 0
    sleep 0.01
  done
  echo "${line%% *}"
}

# -- the stamp helper (bench-stamp.exe), one for the whole run --

start_stamp() {
  stamp_in="$WORK/stamp.in" stamp_out="$WORK/stamp.out"
  rm -f "$stamp_in" "$stamp_out"
  mkfifo "$stamp_in" "$stamp_out"
  # Both ends held read-write here, so neither open blocks.
  exec {stamp_w}<>"$stamp_in" {stamp_r}<>"$stamp_out"
  wine "$BIN/bench-stamp.exe" <"$stamp_in" >"$stamp_out" 2>/dev/null &
  stamp_pid=$!
  local answer
  answer=$(stamp now) || die "the stamp helper does not answer"
}

stop_stamp() {
  [ -n "$stamp_pid" ] || return 0
  printf 'quit\n' >&"$stamp_w" 2>/dev/null || true
  wait "$stamp_pid" 2>/dev/null || true
  exec {stamp_w}>&- {stamp_r}<&-
  stamp_pid=""
}

# stamp_send COMMAND...: a command whose answer is read later with stamp_read.
stamp_send() { printf '%s\n' "$*" >&"$stamp_w"; }

# stamp_read [SECONDS]: the next answer's value (the words after its first);
# fails on "fail ..." or when none comes in time.
stamp_read() {
  local line
  IFS= read -r -t "${1:-30}" line <&"$stamp_r" || { note "stamp helper: no answer"; return 1; }
  line=${line%$'\r'}
  case "$line" in
    fail*) note "stamp helper: $line"; return 1 ;;
  esac
  printf '%s\n' "${line#* }"
}

stamp() { stamp_send "$@"; stamp_read; }

# hex TEXT: the UTF-8 bytes in hex, as wait-text takes them.
hex() { printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n'; }

# -- the measured programs --

# launch VAR EXE [ARGS...]: starts the program; VAR gets the launch time.
launch() {
  local var=$1; shift
  now "$var"
  wine "$@" </dev/null >/dev/null 2>&1 &
  program_pid=$!
}

# close_program CLASS: WM_CLOSE, then the process ends.
close_program() {
  [ -n "$program_pid" ] || return 0
  stamp close "$1" 5000 >/dev/null || kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
  program_pid=""
}

# cpu_ticks PID: utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# cpu_ns PID: processor time of every thread of a process in ns, from the
# scheduler's own account (/proc/PID/task/*/schedstat), not the 10 ms tick.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f\n", n }'; }

# rss_kb PID: VmRSS in kB.
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

# wineserver_pid: the server of this prefix (others may run beside it).
wineserver_pid() {
  local p
  for p in $(pgrep wineserver); do
    if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
      echo "$p"; return 0
    fi
  done
  return 1
}

cleanup_all() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "${log_pid:-}" ] && kill "$log_pid" 2>/dev/null
  [ -n "${mover_pid:-}" ] && kill "$mover_pid" 2>/dev/null
  if [ -n "$stamp_pid" ]; then kill "$stamp_pid" 2>/dev/null; fi
  stop_sim
  stop_wire
  true
}
