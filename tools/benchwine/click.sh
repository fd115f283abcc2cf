# Click to wire, and a module reply to the screen; sourced by
# tools/bench-wine.sh (needs lib.sh and startup.sh).

# point_at CLASS CONTROL: moves the pointer to the control's middle (xdotool:
# the virtual desktop lies at the X screen's origin, which is checked); sets
# point_x and point_y.
point_at() {
  local at
  at=$(stamp centre "$1" "$2") || die "no control $2 in the window of class $1"
  read -r point_x point_y <<<"$at"
  xdotool mousemove "$point_x" "$point_y"
  stamp cursor-at "$point_x" "$point_y" 2000 >/dev/null ||
    die "the pointer did not arrive at $point_x,$point_y: the desktop is not at the screen's origin"
}

# clicks PORT COUNT OUT: RUNS clicks at the pointer, each timed from the
# injection to the first of the COUNT bytes it sends on PORT, at the
# simulator. Lines of OUT: "BEFORE AFTER" in ns from the clock reading just
# before xdotool to the byte, and from just after.
clicks() {
  local port=$1 count=$2 out=$3 i mark a b wire
  : >"$out"
  sim take "$port" 100000 0 >/dev/null  # what the scan wrote
  for i in $(seq 0 "$RUNS"); do
    sleep 0.6  # longer than the double-click time, and the 50 ms after an action
    mark=$(sim_mark)
    now a
    xdotool mousedown 1 mouseup 1  # no pause: "click" sleeps 100 ms after it
    now b
    sim take "$port" "$count" 2000 >/dev/null
    wire=$(sim_first_after "$mark" " $port rx ")
    [ -n "$wire" ] || die "no byte on $port after a click"
    [ "$i" = 0 ] && continue  # the first click also activates the window
    echo "$((wire - a)) $((wire - b))" >>"$out"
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

bench_click() {
  note "click: $RUNS clicks on SendButton and on bare-window's button; $RUNS replies"
  start_sim COM5=module COM98=silent COM99=silent -- --do "reports COM5 off"
  local conf="$WORK/click-conf.txt" bare="$WORK/click-bare.txt" reply="$WORK/reply.txt"
  one_start "$ConfClass" "$BIN/configurator.exe"
  stamp wait-text "$ConfClass" PortStatusText "$(hex "$Linked")" 2000 >/dev/null ||
    die "the configurator did not find the module on COM5"
  point_at "$ConfClass" SendButton
  clicks COM5 3 "$conf"
  sleep 0.3
  replies "$reply"
  close_program "$ConfClass"
  one_start "$BareClass" "$BIN/bare-window.exe" --button COM98
  point_at "$BareClass" '#0'
  clicks COM98 1 "$bare"
  close_program "$BareClass"
  stop_sim

  local c cb f fb x r w k
  c=$(awk '{ print $1 }' "$conf" | median); cb=$(awk '{ print $2 }' "$conf" | median)
  f=$(awk '{ print $1 }' "$bare" | median); fb=$(awk '{ print $2 }' "$bare" | median)
  result click "click to first byte 42 (from before xdotool)" "$(ms "$c")" "$(ms "$f")" "$(ratio "$c" "$f")" ms
  result click "click to first byte 42 (from after xdotool)" "$(ms "$cb")" "$(ms "$fb")" "$(ratio "$cb" "$fb")" ms
  x=$(calc "$c - $cb")
  result click "xdotool press and release itself (before - after)" "$(ms "$x")" - - ms
  r=$(awk '{ print $1 }' "$reply" | median)
  w=$(awk '{ print $2 }' "$reply" | median)
  k=$(awk '{ print $3 }' "$reply" | median)
  result click "reply to LinkStatusText shown (wake-up at once)" "$(ms "$r")" "$(ms "$k")" "$(ratio "$r" "$k")" ms
  result click "wake-up to LinkStatusText shown" "$(ms "$w")" "$(ms "$k")" "$(ratio "$w" "$k")" ms
}
