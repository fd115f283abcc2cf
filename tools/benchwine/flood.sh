# A long flood of reports at line rate: memory, the log's bound, clicks that
# still reach the wire, and the exit code at the end; sourced by
# tools/bench-wine.sh (needs lib.sh, startup.sh and click.sh).

# flood_click OUT LABEL: one click at the pointer, timed from just before
# xdotool to the first byte "42" at the module; appends "LABEL SECONDS NS" to
# OUT, or "LABEL SECONDS lost" when no byte came within 8 s.
flood_click() {
  local out=$1 label=$2 mark a wire
  mark=$(sim_mark)
  now a
  xdotool mousedown 1 mouseup 1
  sim take COM5 3 8000 >/dev/null
  wire=$(sim_first_after "$mark" " COM5 rx 42")
  if [ -n "$wire" ]; then echo "$label $(( (a - flood_t0) / 1000000000 )) $((wire - a))" >>"$out"
  else echo "$label $(( (a - flood_t0) / 1000000000 )) lost" >>"$out"; fi
}

# flood_sample OUT: "sample SECONDS VMRSS_KB VMHWM_KB" of the program, or
# "dead SECONDS" once it is gone.
flood_sample() {
  local at
  now at
  if [ -r "/proc/$program_pid/status" ]; then
    echo "sample $(( (at - flood_t0) / 1000000000 )) $(rss_kb "$program_pid") $(awk '/^VmHWM:/ { print $2 }' "/proc/$program_pid/status")" >>"$1"
  else
    echo "dead $(( (at - flood_t0) / 1000000000 ))" >>"$1"
  fi
}

# flood_log OUT LABEL: "log LABEL SECONDS READINGS LINES CHARS" of what the
# LogBox holds (WM_GETTEXT: a line's end counts two characters here).
flood_log() {
  local at r l c
  now at
  read -r r l c < <(log_reports)
  echo "log $2 $(( (at - flood_t0) / 1000000000 )) $r $l $c" >>"$1"
}

bench_flood() {
  note "flood: $LONG_FLOOD_SECONDS s of reports at line rate, a click every $FLOOD_CLICK_EVERY s, the pointer resting on SendButton"
  start_sim COM5=module COM99=silent
  local raw="$WORK/flood-long.txt" i clock next_click next_sample next_log end code
  : >"$raw"
  one_start "$ConfClass" "$BIN/configurator.exe"
  stamp wait-text "$ConfClass" PortStatusText "$(hex "$Linked")" 2000 >/dev/null ||
    die "the configurator did not find the module on COM5"
  # The themed button's hover timer wakes the loop about 100 times a second
  # while the pointer rests on it: every wake-up is a poll.
  point_on "$ConfClass" SendButton
  sim take COM5 100000 0 >/dev/null
  now flood_t0
  sleep 0.6
  for i in $(seq 0 "$RUNS"); do  # the floor: the same clicks without the flood
    flood_click "$raw" idle-click
    sleep 0.6
  done
  flood_sample "$raw"
  sim flood COM5 on >/dev/null
  now clock
  local start=$clock
  end=$(( clock + LONG_FLOOD_SECONDS * 1000000000 ))
  next_click=$(( clock + FLOOD_CLICK_EVERY * 1000000000 ))
  next_sample=$clock next_log=$(( clock + 300 * 1000000000 ))
  while [ "$clock" -lt "$end" ]; do
    if ! kill -0 "$program_pid" 2>/dev/null; then flood_sample "$raw"; break; fi
    if [ "$clock" -ge "$next_sample" ]; then flood_sample "$raw"; next_sample=$(( next_sample + 5000000000 )); fi
    if [ "$clock" -ge "$next_click" ]; then flood_click "$raw" flood-click; next_click=$(( next_click + FLOOD_CLICK_EVERY * 1000000000 )); fi
    if [ "$clock" -ge "$next_log" ]; then flood_log "$raw" during; next_log=$(( next_log + 300000000000 )); fi
    sleep 1
    now clock
  done
  flood_sample "$raw"
  flood_log "$raw" end
  sim flood COM5 off >/dev/null
  local sent
  sent=$(awk '$2 == "COM5" && $3 == "tx" { for (i = 4; i <= NF; i++) if ($i == "54") n++ } END { print n + 0 }' "$sim_log")
  echo "sent $sent $(( (clock - start) / 1000000000 ))" >>"$raw"
  sleep 1
  flood_click "$raw" after-click
  code=dead
  if kill -0 "$program_pid" 2>/dev/null; then
    wine "$BIN/window-probe.exe" close button 10000 </dev/null >/dev/null 2>&1 || note "the window did not close"
    code=0
    wait "$program_pid" || code=$?
  else
    wait "$program_pid" || code=$?
    code="died ($code)"
  fi
  program_pid=""
  echo "exit $code" >>"$raw"
  stop_sim

  local idle clicks lost worst peak rss0 rss1 hwm kept lines chars span
  idle=$(awk '$1 == "idle-click" && $3 != "lost" { print $3 }' "$raw" | tail -n +2 | median)
  clicks=$(awk '$1 == "flood-click" && $3 != "lost" { print $3 }' "$raw" | median)
  worst=$(awk '$1 == "flood-click" && $3 != "lost" { print $3 }' "$raw" | sort -g | tail -n1)
  lost=$(awk '$1 == "flood-click" && $3 == "lost"' "$raw" | wc -l)
  span=$(awk '$1 == "sent" { print $3 }' "$raw")
  result flood "span of the flood" "$span" - - s
  result flood "reports sent by the module" "$(awk '$1 == "sent" { print $2 }' "$raw")" - - reports
  result flood "click to first byte 42, median of $(awk '$1 == "flood-click"' "$raw" | wc -l)" \
    "$(ms "$clicks")" "$(ms "$idle")" "$(ratio "$clicks" "$idle")" ms
  result flood "click to first byte 42, slowest" "$(ms "${worst:-0}")" "$(ms "$idle")" "$(ratio "${worst:-0}" "$idle")" ms
  result flood "clicks that never reached the wire" "$lost" 0 - clicks
  result flood "click after the flood to first byte 42" \
    "$(awk '$1 == "after-click" { print ($3 == "lost" ? "lost" : sprintf("%.2f", $3 / 1e6)) }' "$raw")" "$(ms "$idle")" - ms
  rss0=$(awk '$1 == "sample" { print $3; exit }' "$raw")
  rss1=$(awk '$1 == "sample" { v = $3 } END { print v }' "$raw")
  peak=$(awk '$1 == "sample" && $3 > m { m = $3 } END { print m }' "$raw")
  hwm=$(awk '$1 == "sample" { v = $4 } END { print v }' "$raw")
  result flood "VmRSS before the flood (floor)" "$(calc "$rss0 / 1024")" - - MB
  result flood "VmRSS, highest 5-s sample" "$(calc "$peak / 1024")" "$(calc "$rss0 / 1024")" "$(ratio "$peak" "$rss0")" MB
  result flood "VmHWM (peak resident) at the end" "$(calc "$hwm / 1024")" "$(calc "$rss0 / 1024")" "$(ratio "$hwm" "$rss0")" MB
  result flood "VmRSS at the end" "$(calc "$rss1 / 1024")" "$(calc "$rss0 / 1024")" "$(ratio "$rss1" "$rss0")" MB
  read -r _ _ _ kept lines chars < <(awk '$1 == "log" && $2 == "end"' "$raw")
  result flood "log at the end: readings / lines / characters (CRLF)" "${kept:-0} / ${lines:-0} / ${chars:-0}" - - -
  result flood "exit code after close" "$(awk '$1 == "exit" { $1 = ""; print substr($0, 2) }' "$raw")" 0 - -
}
