#!/usr/bin/env bash
# The layers include only what lies below them:
#   protocol/  nothing of any platform or program
#   port/      nothing of either program
#   window/    nothing of Win32, of a serial port or of the tool (it is built
#              natively too)
#   win32/     nothing of the tool
#   sensorctl/ nothing of the window
# Usage: check-includes.sh SRC_DIR
set -euo pipefail
src=$1

windows='(windows|winuser|winbase|winnt|winerror|commctrl|richedit|uxtheme|vsstyle|mmsystem|objbase|shellapi)\.h'
posix='(unistd|fcntl|termios|poll|dirent|pty|grp|pwd|signal|pthread)\.h|sys/[a-z_]+\.h'
inc='^\s*#\s*include\s*'

# folder, what it may not include (an extended regex of include targets), why
rules=(
  "protocol|$inc[<\"]([^\">]*/)?($windows|$posix)[\">]|$inc\"(window|win32|port|sensorctl)/|what both programs share includes nothing of a platform or program"
  "port|$inc\"(window|win32|sensorctl)/|the serial ports include nothing of either program"
  "window|$inc[<\"]([^\">]*/)?($windows|$posix)[\">]|$inc\"(win32|port|sensorctl)/|the window's logic includes nothing of Win32, a port or the tool"
  "win32|$inc\"sensorctl/|the window's Win32 layer includes nothing of the tool"
  "sensorctl|$inc\"(window|win32)/|the tool includes nothing of the window"
)

failed=0
for rule in "${rules[@]}"; do
  folder=${rule%%|*}
  rest=${rule#*|}
  why=${rest##*|}
  pattern=${rest%|*}
  [ -d "$src/$folder" ] || { echo "missing folder: $src/$folder"; failed=1; continue; }
  bad=$(grep -rnE "$pattern" "$src/$folder" || true)
  if [ -n "$bad" ]; then
    echo "$folder/: $why, but:"
    echo "$bad"
    failed=1
  else
    echo "ok: $folder/ ($(find "$src/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | wc -l) files): $why"
  fi
done
exit $failed
