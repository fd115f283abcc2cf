# Sourced by the shell tests that drive Windows programs under Wine
# (tests/sensorctl/wine-smoke.sh, wine-service.sh, tests/win32/setup-program.sh).
# The caller defines fail MESSAGE (it ends the test) and, for sim and run,
# work (its folder: the simulator's control file is $work/control) and exe
# (sensorctl.exe).

# until_true SECONDS COMMAND...: polls the condition, false at the time-out.
until_true() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}

# sim REQUEST...: one control request to tools/module-sim.py; fails the test
# unless the simulator answers ok.
sim() {
  local reply
  exec 9<>"/dev/tcp/127.0.0.1/$(cat "$work/control")" || fail "no simulator control"
  printf '%s\n' "$*" >&9
  IFS= read -r -t 10 reply <&9 || fail "no reply to: $*"
  exec 9>&-
  [[ $reply == ok* ]] || fail "simulator: $* -> $reply"
}

# run WANTED_CODE ARGS...: sensorctl.exe's output (CR dropped) in $out, its
# errors in $err; fails the test on another exit code.
run() {
  local wanted=$1 code=0
  shift
  wine "$exe" "$@" </dev/null >"$work/out" 2>"$work/err" || code=$?
  out=$(tr -d '\r' <"$work/out")
  err=$(tr -d '\r' <"$work/err")
  [ "$code" = "$wanted" ] || fail "sensorctl $*: exit code $code, expected $wanted ($out$err)"
}
