# Start-up and scan cost, sourced by tools/bench-wine.sh (needs lib.sh).

# one_start CLASS EXE [ARGS...]: launches the program with the helper already
# watching for its window. Sets start_shown and start_idle (ns after the
# launch), start_t0 (the launch) and start_mark (the simulator log's length).
one_start() {
  local class=$1 shown idle; shift
  stamp_send shown "$class" 20000
  sleep 0.2  # the helper is polling before the program starts
  start_mark=0
  [ -n "$sim_pid" ] && start_mark=$(sim_mark)
  launch start_t0 "$@"
  shown=$(stamp_read) || die "no window of class $class"
  idle=$(stamp_read) || die "the program of class $class never waited for input"
  start_shown=$((shown - start_t0)) start_idle=$((idle - start_t0))
}

# Process start to the first byte on COM1 (the scan's link check "A") and to
# waiting for input once the scan is over, with the module on COM1 and no
# other port. The floor: bench-floor, the same fixed work in straight-line
# code, started and watched alike, in turn with the configurator.
bench_startup() {
  note "start-up: $RUNS runs each after one warm-up, configurator and bench-floor in turn"
  start_wire COM1
  local raw="$WORK/startup.txt" i who class exe wire found=0 ok mark
  : >"$raw"
  for i in $(seq 0 "$RUNS"); do
    for who in conf floor; do
      if [ "$who" = conf ]; then class=$ConfClass exe=$BIN/configurator.exe
      else class=$FloorClass exe=$BIN/bench-floor.exe; fi
      mark=$(wire_mark)
      one_start "$class" "$exe"
      wire=$(wire_first_after "$mark" COM1)
      ok=0
      stamp wait-text "$class" PortStatusText "$(hex "$Linked")" 2000 >/dev/null && ok=1
      close_program "$class"
      [ "$i" = 0 ] && continue
      [ "$who" = conf ] && found=$((found + ok))
      echo "$who $start_shown $start_idle $(( ${wire:-0} ? wire - start_t0 : -1 ))" >>"$raw"
    done
  done
  stop_wire
  local cs ci cw fs fidle fw
  cs=$(awk '$1 == "conf" { print $2 }' "$raw" | median)
  ci=$(awk '$1 == "conf" { print $3 }' "$raw" | median)
  cw=$(awk '$1 == "conf" && $4 >= 0 { print $4 }' "$raw" | median)
  fs=$(awk '$1 == "floor" { print $2 }' "$raw" | median)
  fidle=$(awk '$1 == "floor" { print $3 }' "$raw" | median)
  fw=$(awk '$1 == "floor" && $4 >= 0 { print $4 }' "$raw" | median)
  result startup "launch to first byte on COM1 (41)" "$(ms "$cw")" "$(ms "$fw")" "$(ratio "$cw" "$fw")" ms
  result startup "  quartiles, configurator / floor" \
    "$(awk '$1 == "conf" && $4 >= 0 { print $4 }' "$raw" | spread)" \
    "$(awk '$1 == "floor" && $4 >= 0 { print $4 }' "$raw" | spread)" - ms
  result startup "launch to waiting for input (scan over)" "$(ms "$ci")" "$(ms "$fidle")" "$(ratio "$ci" "$fidle")" ms
  result startup "  quartiles, configurator / floor" \
    "$(awk '$1 == "conf" { print $3 }' "$raw" | spread)" \
    "$(awk '$1 == "floor" { print $3 }' "$raw" | spread)" - ms
  result startup "launch to window shown" "$(ms "$cs")" "$(ms "$fs")" "$(ratio "$cs" "$fs")" ms
  result startup "module found (PortStatusText linked)" "$found of $RUNS" - - runs
}

# Start to idle with COM1..COM20 open and silent, against no port at all, in
# turn in one simulator (the ports vanish and come back between runs).
bench_scan() {
  note "scan: $RUNS runs each with 20 silent ports and with none, in turn"
  local ports=() n
  for n in $(seq 20); do ports+=("COM$n=silent"); done
  start_sim "${ports[@]}" COM99=silent
  local raw="$WORK/scan.txt" i case idle open close
  : >"$raw"
  for i in $(seq 0 "$RUNS"); do
    for case in 0 20; do
      for n in $(seq 20); do
        if [ "$case" = 0 ]; then sim vanish "COM$n" now >/dev/null; else sim restart "COM$n" >/dev/null; fi
      done
      one_start "$ConfClass" "$BIN/configurator.exe"
      idle=$start_idle
      close_program "$ConfClass"
      [ "$i" = 0 ] && continue
      if [ "$case" = 20 ]; then
        open=$(sim_first_after "$start_mark" ' COM1 host-open')
        close=$(sim_first_after "$start_mark" ' COM20 host-close')
        echo "20 $idle $(( close - open ))" >>"$raw"
      else
        echo "0 $idle" >>"$raw"
      fi
    done
  done
  stop_sim
  local t0 t20 span per beyond
  t0=$(awk '$1 == 0 { print $2 }' "$raw" | median)
  t20=$(awk '$1 == 20 { print $2 }' "$raw" | median)
  span=$(awk '$1 == 20 { print $3 }' "$raw" | median)
  per=$(calc "($t20 - $t0) / 20")
  beyond=$(calc "$per - 1000000")
  result scan "launch to idle, no port (t0)" "$(ms "$t0")" - - ms
  result scan "launch to idle, 20 silent ports (t20)" "$(ms "$t20")" "$(ms "$t0")" "$(ratio "$t20" "$t0")" ms
  result scan "per port, (t20 - t0) / 20" "$(ms "$per")" 1.00 "$(ratio "$per" 1000000)" ms
  result scan "per port beyond the 1 ms pause" "$(ms "$beyond")" - - ms
  result scan "per port in the module's log (COM1 open to COM20 close) / 20" \
    "$(ms "$(calc "$span / 20")")" 1.00 "$(ratio "$(calc "$span / 20")" 1000000)" ms
}
