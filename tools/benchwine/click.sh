# Click to wire, and a module reply to the screen; sourced by
# tools/bench-wine.sh (needs lib.sh and startup.sh).

# point_on CLASS CONTROL: the pointer to the control's middle, by the stamp
# helper's SendInput, and there once the system says so.
point_on() {
  local at x y
  at=$(stamp centre "$1" "$2") || die "no control $2 in the window of class $1"
  read -r x y <<<"$at"
  stamp move "$x" "$y" >/dev/null || die "the pointer cannot be moved"
  stamp cursor-at "$x" "$y" 2000 >/dev/null || die "the pointer did not arrive at $x,$y"
}

# clicks WHO COUNT OUT: COUNT clicks at the pointer (the first only brings
# the window to the front and is not counted), each timed from just before
# the stamp helper's SendInput to the first byte the click writes on COM1,
# at the wire. Appends "WHO NS" lines to OUT.
clicks() {
  local who=$1 count=$2 out=$3 i mark at wire
  for i in $(seq 0 "$count"); do
    sleep 0.6  # longer than the double-click time, and the 50 ms after an action
    mark=$(wire_mark)
    at=$(stamp press) || die "the click was not sent"
    wire=$(wire_first_after "$mark" COM1)
    [ -n "$wire" ] || die "no byte on COM1 after a click ($who)"
    [ "$i" = 0 ] && continue
    echo "$who $((wire - at))" >>"$out"
  done
}

# A reply from the module shown after the next wake-up: the reply goes out,
# then one pointer movement over the window; the helper watches
# LinkStatusText. The floor: the same movement, until the system reports the
# pointer at its new place. Lines of OUT: "REPLY-TO-SHOWN WAKE-TO-SHOWN WAKE-TO-CURSOR".
replies() {
  local out=$1 i byte text r0 w0 c0 shown cursor x=60
  : >"$out"
  # The clicks left "delivered" shown: the first reply is a failure.
  for i in $(seq 0 "$RUNS"); do
    if [ $((i % 2)) = 0 ]; then byte=4e text=$Failed; else byte=59 text=$Delivered; fi
    stamp_send wait-text "$ConfClass" LinkStatusText "$(hex "$text")" 3000
    sleep 0.2
    now r0
    sim send COM5 "$byte" >/dev/null
    x=$((x == 60 ? 64 : 60))
    now w0
    xdotool mousemove "$x" 200
    shown=$(stamp_read) || die "the reply $byte was not shown"
    sleep 0.2
    x=$((x == 60 ? 64 : 60))
    stamp_send cursor-at "$x" 200 2000
    sleep 0.2
    now c0
    xdotool mousemove "$x" 200
    cursor=$(stamp_read) || die "the pointer did not arrive"
    [ "$i" = 0 ] && continue
    echo "$((shown - r0)) $((shown - w0)) $((cursor - c0))" >>"$out"
  done
}

# Press to the first byte "42" on the wire: rounds of clicks on SendButton,
# the configurator's and bench-floor's in turn (the floor's button reads the
# two lists and writes "B" and their values, as the action does); then the
# module's replies to the screen, on the configurator against the simulator.
bench_click() {
  local rounds=$(( (RUNS + 1) / 2 )) per=8
  note "click: $rounds rounds of $per clicks on SendButton, configurator and bench-floor in turn; $RUNS replies"
  local conf="$WORK/click.txt" reply="$WORK/reply.txt" r who class exe
  : >"$conf"
  start_wire COM1
  for r in $(seq "$rounds"); do
    for who in conf floor; do
      if [ "$who" = conf ]; then class=$ConfClass exe=$BIN/configurator.exe
      else class=$FloorClass exe=$BIN/bench-floor.exe; fi
      # A scan that missed the wire's answer (a loaded machine) still leaves
      # COM1 listed and open: the click writes to it all the same.
      one_start "$class" "$exe"
      point_on "$class" SendButton
      clicks "$who" "$per" "$conf"
      close_program "$class"
    done
  done
  stop_wire

  start_sim COM5=module COM99=silent -- --do "reports COM5 off"
  one_start "$ConfClass" "$BIN/configurator.exe"
  stamp wait-text "$ConfClass" PortStatusText "$(hex "$Linked")" 2000 >/dev/null ||
    die "the configurator did not find the module on COM5"
  sleep 0.3
  replies "$reply"
  close_program "$ConfClass"
  stop_sim

  local c f r w k
  c=$(awk '$1 == "conf" { print $2 }' "$conf" | median)
  f=$(awk '$1 == "floor" { print $2 }' "$conf" | median)
  result click "press to first byte 42 on the wire ($(grep -c '^conf' "$conf") clicks each)" \
    "$(ms "$c")" "$(ms "$f")" "$(ratio "$c" "$f")" ms
  result click "  quartiles, configurator / floor" "$(awk '$1 == "conf" { print $2 }' "$conf" | spread)" \
    "$(awk '$1 == "floor" { print $2 }' "$conf" | spread)" - ms
  r=$(awk '{ print $1 }' "$reply" | median)
  w=$(awk '{ print $2 }' "$reply" | median)
  k=$(awk '{ print $3 }' "$reply" | median)
  result click "reply to LinkStatusText shown (wake-up at once)" "$(ms "$r")" "$(ms "$k")" "$(ratio "$r" "$k")" ms
  result click "wake-up to LinkStatusText shown" "$(ms "$w")" "$(ms "$k")" "$(ratio "$w" "$k")" ms
}
