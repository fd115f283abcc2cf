# Processor time idle with the pointer resting on a themed button, sourced by
# tools/bench-wine.sh (needs lib.sh, startup.sh and click.sh).
#
# The button's hover tracking and its tooltip keep waking the program (about
# 110 times a second under Wine) for as long as the pointer rests there; the
# floor, bench-floor, has the same themed button and tooltip and a loop that
# only polls around each message.

# hover_run WHO CLASS EXE OUT [hidden]: one start, the pointer on
# SendButton, then HOVER_SECONDS of rest; with "hidden", the window's
# keyboard cues hidden first, as they are after the window was once
# deactivated. Appends "WHO PROGRAM_NS SERVER_NS WALL_NS" to OUT.
hover_run() {
  local who=$1 class=$2 exe=$3 out=$4 hidden=${5:-} server p0 s0 p1 s1 t0 t1
  one_start "$class" "$exe"
  [ -n "$hidden" ] && { stamp hide-cues "$class" >/dev/null || die "the cues of $who stay"; }
  point_on "$class" SendButton
  sleep 1  # the tooltip's first show is over
  server=$(wineserver_pid) || die "no Wine server of this prefix"
  p0=$(cpu_ns "$program_pid") s0=$(cpu_ns "$server")
  now t0
  sleep "$HOVER_SECONDS"
  now t1
  p1=$(cpu_ns "$program_pid") s1=$(cpu_ns "$server")
  echo "$who $((p1 - p0)) $((s1 - s0)) $((t1 - t0))" >>"$out"
  close_program "$class"
}

bench_hover() {
  note "hover: $HOVER_RUNS runs each of ${HOVER_SECONDS} s with the pointer on SendButton, configurator and bench-floor in turn"
  local out="$WORK/hover.txt" hid="$WORK/hover-hidden.txt" i c f cs fs
  : >"$out"; : >"$hid"
  start_wire COM1
  for i in $(seq "$HOVER_RUNS"); do
    hover_run conf "$ConfClass" "$BIN/configurator.exe" "$out"
    hover_run floor "$FloorClass" "$BIN/bench-floor.exe" "$out"
  done
  for i in $(seq "$(( (HOVER_RUNS + 1) / 2 ))"); do
    hover_run conf "$ConfClass" "$BIN/configurator.exe" "$hid" hidden
    hover_run floor "$FloorClass" "$BIN/bench-floor.exe" "$hid" hidden
  done
  stop_wire
  c=$(awk '$1 == "conf" { print $2 }' "$out" | median)
  f=$(awk '$1 == "floor" { print $2 }' "$out" | median)
  result hover "pointer on SendButton ${HOVER_SECONDS} s: program CPU time" "$(ms "$c")" "$(ms "$f")" \
    "$(ratio "$c" "$f")" ms
  result hover "  quartiles, configurator / floor" "$(awk '$1 == "conf" { print $2 }' "$out" | spread)" \
    "$(awk '$1 == "floor" { print $2 }' "$out" | spread)" - ms
  cs=$(awk '$1 == "conf" { print $3 }' "$out" | median)
  fs=$(awk '$1 == "floor" { print $3 }' "$out" | median)
  result hover "the same: Wine server CPU time" "$(ms "$cs")" "$(ms "$fs")" "$(ratio "$cs" "$fs")" ms
  c=$(awk '$1 == "conf" { print $2 }' "$hid" | median)
  f=$(awk '$1 == "floor" { print $2 }' "$hid" | median)
  result hover "the same with the keyboard cues hidden ($(grep -c '^conf' "$hid") runs each)" \
    "$(ms "$c")" "$(ms "$f")" "$(ratio "$c" "$f")" ms
}
