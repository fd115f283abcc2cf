#!/usr/bin/env bash
# Builds the configurator for Windows and runs it under Wine, against the
# simulated radio module on COM5 (tools/module-sim.py) or against a real one.
#
#   tools/run.sh                                  the simulator on COM5
#   tools/run.sh -- --do "nak COM5 on"            the same, simulator options after --
#   tools/run.sh --device /dev/ttyUSB0 [--com COM3]   a real module (COM1 by default)
#   tools/run.sh --build-dir DIR                  another build tree (default build/windows)
#
# On the user's display when $DISPLAY is set and usable: the program runs
# until its window is closed. Without one it runs under Xvfb, keeps a
# screenshot once the module is found and a reading is in the log (giving up
# after about 30 s), says where it is, and closes the program.
set -euo pipefail
cd "$(dirname "$0")/.."

device="" com=COM1 build_dir=build/windows sim_args=()
while [ $# -gt 0 ]; do
  case $1 in
    --device) device=$2; shift 2 ;;
    --com) com=$2; shift 2 ;;
    --build-dir) build_dir=$2; shift 2 ;;
    --) shift; sim_args=("$@"); break ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done
if [ -n "$device" ] && [ ! -e "$device" ]; then
  echo "run.sh: no device $device" >&2; exit 2
fi

bash tools/install-deps.sh window
if [ "$build_dir" = build/windows ]; then
  cmake --preset windows
else
  cmake --preset windows -B "$build_dir"
fi
cmake --build "$build_dir" --target configurator
build_dir=$(cd "$build_dir" && pwd)
exe="$build_dir/bin/configurator.exe"
out="$build_dir/run"
mkdir -p "$out"

# shellcheck source=tools/wine-prefix.sh
source tools/wine-prefix.sh  # the working folder is the repository
wine_prefix_use "$build_dir/run-prefix"
# The program's code page is 1251 (Wine's GetACP) with this locale, generated
# or not; it is given to the program alone, since bash warns about it.
locale=ru_RU.CP1251

xvfb_pid="" sim_pid="" program_pid="" device_link=""
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  # SIGTERM: the simulator removes its COM port links itself.
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  wineserver -k >/dev/null 2>&1
  [ -n "$device_link" ] && rm -f "$device_link"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

headless=1
if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  headless=0
else
  # shellcheck source=tools/xvfb.sh
  source tools/xvfb.sh  # the working folder is the repository
  start_xvfb
  xvfb_pid=$xvfb_started_pid
fi

# The prefix: booted once, then reused. Under Xvfb a virtual desktop draws the
# window's frame and caption (there is no window manager); on a real display
# the window is an ordinary one.
[ -f "$WINEPREFIX/system.reg" ] || echo "run.sh: creating the Wine prefix $WINEPREFIX"
if [ "$headless" = 1 ]; then wine_prefix_boot virtual; else wine_prefix_boot plain; fi

if [ -n "$device" ]; then
  device_link="$WINEPREFIX/dosdevices/${com,,}"
  ln -s "$(readlink -f "$device")" "$device_link"
  echo "run.sh: $device is ${com^^}"
else
  rm -f "$out/module-sim.port"
  python3 tools/module-sim.py --port COM5=module --control-file "$out/module-sim.port" \
    --log "$out/module-sim.log" "${sim_args[@]}" &
  sim_pid=$!
  for _ in $(seq 100); do [ -s "$out/module-sim.port" ] && break; sleep 0.05; done
  [ -s "$out/module-sim.port" ] || { echo "run.sh: the simulator did not start" >&2; exit 1; }
  echo "run.sh: simulated module on COM5, control port $(cat "$out/module-sim.port")," \
       "log $out/module-sim.log"
fi

if [ "$headless" = 0 ]; then
  echo "run.sh: the configurator is on $DISPLAY; close its window to end"
  LC_ALL=$locale wine "$exe" </dev/null &
  program_pid=$!
  wait "$program_pid" || true
  program_pid=""
  exit 0
fi

LC_ALL=$locale wine "$exe" </dev/null >/dev/null 2>&1 &
program_pid=$!

# Pixels of one colour in a picture.
count() {
  convert "$2" -format %c histogram:info:- | awk -v c="$1" 'index($0, c" ") { sum += $1 } END { print sum + 0 }'
}
shot="$out/screenshot.png"
probe="$out/probe.png"
# The window sits at the desktop's top left; PortLinkedColor text is the
# module found, and dark pixels in the log box (LogColor) are a reading.
linked=0 reading=0
for step in $(seq 150); do
  # The program reads its port only when a window message wakes it.
  xdotool mousemove $((230 + step % 2 * 10)) 45
  sleep 0.1
  import -window root -crop 320x260+0+0 +repage "$probe" 2>/dev/null || continue
  linked=$(count "(0,200,0)" "$probe")
  reading=$(convert "$probe" -crop 110x30+16+32 +repage -colorspace gray -threshold 40% \
    -format "%[fx:int((1-mean)*w*h+0.5)]" info:)
  if [ "$linked" -gt 20 ] && [ "$reading" -gt 10 ]; then break; fi
done
mv "$probe" "$shot"
echo "run.sh: screenshot $shot"

# Close it as a user does: activate the window by its caption, then Alt+F4.
xdotool mousemove 150 11 click 1
sleep 0.3
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$program_pid" 2>/dev/null; then
  echo "run.sh: the program did not close on Alt+F4" >&2
else
  wait "$program_pid" || true
  program_pid=""
fi
if [ "$linked" -gt 20 ] && [ "$reading" -gt 10 ]; then
  echo "run.sh: the module was found and a reading is in the log"
else
  echo "run.sh: the screenshot shows no found module or no reading" >&2
  exit 1
fi
