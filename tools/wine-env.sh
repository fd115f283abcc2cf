#!/usr/bin/env bash
# Sourced: a throwaway 32-bit Wine prefix inside the build tree, an Xvfb
# display, and a Wine server started before any test so that Wine's helper
# processes do not inherit a test's output pipe.
# Usage: source tools/wine-env.sh BUILD_DIR ; ... ; wine_env_stop

wine_env_build_dir=$(cd "$1" && pwd)
export WINEPREFIX="$wine_env_build_dir/wineprefix"
export WINEARCH=win32
export WINEDEBUG=-all
export LC_ALL=ru_RU.CP1251
export WINEDLLOVERRIDES="mscoree,mshtml="

wine_env_xvfb_pid=""
if [ -z "${DISPLAY:-}" ] || [ "${WINE_ENV_OWN_DISPLAY:-1}" = 1 ]; then
  # shellcheck source=tools/xvfb.sh
  source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
  start_xvfb
  wine_env_xvfb_pid=$xvfb_started_pid
fi

# A server left running from an earlier run would never let "wineserver -w" return.
wineserver -k >/dev/null 2>&1 || true
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || true
fi
# A virtual desktop draws frames and caption buttons without a window manager.
# It must be set before the server that the tests share boots the prefix, or
# every program starts (and waits for) a desktop of its own.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f </dev/null >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f </dev/null >/dev/null 2>&1
wineserver -w
wineserver -p </dev/null >/dev/null 2>&1
wineboot </dev/null >/dev/null 2>&1 || true
# Tests own every COM port they use.
rm -f "$WINEPREFIX"/dosdevices/com*

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$wine_env_xvfb_pid" ]; then kill "$wine_env_xvfb_pid" 2>/dev/null || true; fi
}
