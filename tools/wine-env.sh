#!/usr/bin/env bash
# Sourced: a throwaway 32-bit Wine prefix inside the build tree, an Xvfb
# display, and a Wine server started before any test so that Wine's helper
# processes do not inherit a test's output pipe.
# Usage: source tools/wine-env.sh BUILD_DIR ; ... ; wine_env_stop

wine_env_build_dir=$(cd "$1" && pwd)
# shellcheck source=tools/wine-prefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
wine_prefix_use "$wine_env_build_dir/wineprefix"
export LC_ALL=ru_RU.CP1251

wine_env_xvfb_pid=""
if [ -z "${DISPLAY:-}" ] || [ "${WINE_ENV_OWN_DISPLAY:-1}" = 1 ]; then
  # shellcheck source=tools/xvfb.sh
  source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
  start_xvfb
  wine_env_xvfb_pid=$xvfb_started_pid
fi

# Tests own every COM port they use; frames and captions need the virtual desktop.
wine_prefix_boot virtual

wine_env_stop() {
  wineserver -k >/dev/null 2>&1 || true
  if [ -n "$wine_env_xvfb_pid" ]; then kill "$wine_env_xvfb_pid" 2>/dev/null || true; fi
}
