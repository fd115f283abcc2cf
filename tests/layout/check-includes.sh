#!/usr/bin/env bash
# The layers include only what lies below them:
#   protocol/  nothing of any platform or program
#   port/      nothing of either program
#   window/    nothing of Win32, of a serial port or of the tool (it is built
#              natively too)
#   win32/     nothing of the tool
#   sensorctl/ nothing of the window; inside it, each folder only the
#              folders below it (the table "tool" below); no #if that
#              chooses a system, and the module's Windows-1251 turned into
#              UTF-8 in line/ alone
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
# Inside the tool: folder, the tool's folders it may include beside its own.
# core/ at the bottom (a reading, the records, the sink and observer
# interfaces, outcomes and exit codes); net/ and formats/ on core/;
# mqtt/, history/ and line/ on those, http/ on mqtt/ and history/; cli/ on line/; the commands,
# monitor, program and service on cli/; Main.cpp at the top.
tool=(
  "core|"
  "net|core"
  "formats|core"
  "mqtt|core formats net"
  "history|core formats"
  "http|mqtt history core formats net"
  "line|core"
  "cli|line core formats"
  "commands|cli line core formats history"
  "program|cli line core formats"
  "monitor|cli line core formats mqtt http history"
  "service|cli core formats"
)
for entry in "${tool[@]}"; do
  folder=${entry%%|*}
  allowed=" $folder ${entry#*|} "
  [ -d "$src/sensorctl/$folder" ] || { echo "missing folder: $src/sensorctl/$folder"; failed=1; continue; }
  bad=""
  while IFS= read -r hit; do
    target=$(sed -E 's/.*"sensorctl\/([^"]*)".*/\1/' <<<"$hit")
    case "$target" in
      */*) [[ "$allowed" == *" ${target%%/*} "* ]] || bad+="$hit"$'\n' ;;
      *) bad+="$hit"$'\n' ;;  # the tool's top: Main.cpp alone
    esac
  done < <(grep -rnE "$inc\"sensorctl/" "$src/sensorctl/$folder" || true)
  if [ -n "$bad" ]; then
    echo "sensorctl/$folder/: may include only sensorctl/{${entry#*|}} beside itself, but:"
    printf '%s' "$bad"
    failed=1
  else
    echo "ok: sensorctl/$folder/ includes only sensorctl/{${entry#*|}} beside itself"
  fi
done
# Every folder of the tool is in that table.
for dir in "$src"/sensorctl/*/; do
  name=$(basename "$dir")
  # Not through a pipe: under pipefail, grep -q leaving early fails printf (SIGPIPE).
  grep -q "^$name|" < <(printf '%s\n' "${tool[@]}") || { echo "sensorctl/$name/: not in the include table"; failed=1; }
done

# The module's Windows-1251 becomes UTF-8 where it comes off the line, once:
# nothing outside line/ converts it again.
bad=$(grep -rnE "$inc\"sensorctl/line/Cp1251\.h\"" "$src/sensorctl" | grep -v "^$src/sensorctl/line/" || true)
if [ -n "$bad" ]; then
  echo "sensorctl/line/Cp1251.h: only line/ turns the module's text into UTF-8, but:"
  echo "$bad"
  failed=1
else
  echo "ok: only sensorctl/line/ turns the module's Windows-1251 into UTF-8"
fi

# The tool chooses no system by #if: port/ has a half for each, and CMake
# picks one.
bad=$(grep -rnE '^\s*#\s*(if|ifdef|ifndef|elif)\b.*(_WIN32|__linux__|__unix__|__APPLE__)' "$src/sensorctl" || true)
if [ -n "$bad" ]; then
  echo "sensorctl/: a system is chosen in port/, not by #if, but:"
  echo "$bad"
  failed=1
else
  echo "ok: sensorctl/ chooses no system by #if"
fi

# Only the window's targets turn their literals into Windows-1251 (the
# window_texts target); the tool's text is UTF-8 throughout, its literals too.
root=$(cd "$src/.." && pwd)
bad=$(grep -rn --include=CMakeLists.txt --include='*.cmake' -e 'exec-charset' \
        "$root/CMakeLists.txt" "$root/cmake" "$root/src" "$root/tests" "$root/tools" "$root/bench" 2>/dev/null |
      grep -v 'target_compile_options(window_texts INTERFACE' || true)
bad+=$(grep -rn --include=CMakeLists.txt -e 'window_texts\|window_core\|window_win32' "$src/sensorctl" || true)
if [ -n "$bad" ]; then
  echo "the execution charset Windows-1251 belongs to the window's targets alone (window_texts), but:"
  echo "$bad"
  failed=1
else
  echo "ok: only the window's targets compile their literals into Windows-1251"
fi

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
