# Sourced by the shell tests that drive Windows programs under Wine
# (tests/sensorctl/wine-*.sh, tests/win32/setup-*.sh).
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

# free_port: a TCP port on 127.0.0.1 free at the time of asking.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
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

# pack_setup CPACK CPACK_CONFIG: the setup program made by cpack -G NSIS
# from the build's configuration into $work/pack; its path in $setup.
pack_setup() {
  "$1" -G NSIS --config "$2" -B "$work/pack" >"$work/cpack.log" 2>&1 ||
    fail "cpack -G NSIS: $(tail -n 20 "$work/cpack.log")"
  setup=$(ls "$work"/pack/*-setup.exe 2>/dev/null | head -n 1)
  [ -n "$setup" ] || fail "no setup program: $(ls "$work/pack")"
}

# login_broker USER PASSWORD: a Mosquitto broker on 127.0.0.1 that takes
# that login alone, its port in $port and its process in $broker_pid.
login_broker() {
  port=$(free_port)
  mosquitto_passwd -c -b "$work/passwd" "$1" "$2" >/dev/null 2>&1 || fail "mosquitto_passwd"
  printf 'listener %s 127.0.0.1\nuser %s\nallow_anonymous false\npassword_file %s\n' \
    "$port" "$(id -un)" "$work/passwd" >"$work/mosquitto.conf"
  mosquitto -c "$work/mosquitto.conf" >"$work/broker.log" 2>&1 &
  broker_pid=$!
  until_true 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || fail "no broker: $(cat "$work/broker.log")"
}
