#!/usr/bin/env bash
# Starts the real configurator under Wine, keeps a screenshot of its
# start-up state, checks the start-up colours on screen, and closes it the
# ways a user does (Alt+F4, the caption's close button), each ending the
# process with exit code 0.
# Needs DISPLAY and WINEPREFIX, as tools/wine-ctest.sh provides them.
set -euo pipefail
exe=$1
shots=$2
mkdir -p "$shots"

pid=""
# A program left running would keep the test's output open: end it on every way out.
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; true' EXIT

start() {
  wine "$exe" </dev/null >/dev/null 2>&1 &
  pid=$!
  # The scan of twenty absent ports ends quickly; wait for the painted window.
  for _ in $(seq 100); do
    import -window root "$shots/probe.png" 2>/dev/null || true
    if count "(0,255,255)" "$shots/probe.png" | awk '{exit !($1 > 3000)}'; then return 0; fi
    sleep 0.1
  done
  echo "the window did not appear" >&2
  return 1
}

# Pixels of one colour in a picture.
count() {
  convert "$2" -format %c histogram:info:- | awk -v c="$1" 'index($0, c" ") { sum += $1 } END { print sum + 0 }'
}

wait_exit() {
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && { echo "the program did not end after $1" >&2; return 1; }
  local code=0
  wait "$pid" || code=$?
  pid=""
  [ "$code" = 0 ] || { echo "exit code $code after $1" >&2; return 1; }
  echo "closed by $1: exit code 0"
}

check_colour() {  # name, rgb, fewest pixels
  local n
  n=$(count "$2" "$shots/start-up.png")
  echo "$1 $2: $n pixels"
  [ "$n" -ge "$3" ] || { echo "too few pixels of $1" >&2; return 1; }
}

start
sleep 0.5
import -window root -crop 320x260+0+0 +repage "$shots/start-up.png"
echo "screenshot: $shots/start-up.png"
# Both labels pending, the readout and the log in their colours, the status in red.
check_colour PendingColor "(255,158,145)" 4000
check_colour ReadoutColor "(0,255,255)" 4000
check_colour LogColor "(204,252,12)" 4000
check_colour ErrorColor "(255,0,0)" 20

xdotool mousemove 150 100 click 1
sleep 0.3
xdotool key alt+F4
wait_exit "Alt+F4"

start
# The caption's close button: right end of the caption, left of the frame.
right=$(convert "$shots/probe.png" -crop 1024x1+0+100 txt:- |
  awk -F'[ ,:]+' 'NR > 1 && /\(37,111,149\)/ && !found { found = $1 } END { print found }')
# A press and release apart, as a hand makes them: the caption button acts on the release.
xdotool mousemove $((right - 12)) 11
sleep 0.3
xdotool mousedown 1
sleep 0.1
xdotool mouseup 1
wait_exit "the close button"
rm -f "$shots/probe.png"
