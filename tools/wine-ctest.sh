#!/usr/bin/env bash
# Runs the Windows build's tests through Wine, side by side: each test in a
# Wine prefix and an Xvfb display of its own, taken from a pool of prefixes
# copied from one booted template (BUILD_DIR/wineprefix, which also lists
# the gtests), as many as the tests that run at once (-j N, as for ctest).
# CTest hands the pool out as "wine" resources (tools/wine-slot.sh); tests
# that must still share run serially and say why (RUN_SERIAL).
# Usage: wine-ctest.sh [BUILD_DIR] [CTEST_OPTION...]
set -euo pipefail
build_dir=${1:-build/windows}
shift || true
here=$(cd "$(dirname "$0")" && pwd)

slots=1
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -j|--parallel) slots=${args[i + 1]:-1} ;;
    -j*) slots=${args[i]#-j} ;;
    --parallel=*) slots=${args[i]#--parallel=} ;;
  esac
done
[[ $slots =~ ^[1-9][0-9]*$ ]] || slots=1

# The template: the prefix the gtests are listed in, and the one copied.
# shellcheck source=tools/wine-env.sh
source "$here/wine-env.sh" "$build_dir"
template=$WINEPREFIX
pool=$wine_env_build_dir/wine-pool
mkdir -p "$pool"

slot_pids=()
stop_pool() {
  local i
  for ((i = 0; i < slots; i++)); do
    WINEPREFIX=$pool/$i wineserver -k >/dev/null 2>&1 || true
  done
  if [ ${#slot_pids[@]} -gt 0 ]; then kill "${slot_pids[@]}" 2>/dev/null || true; fi
  wine_env_stop
}
trap stop_pool EXIT

# A prefix is copied while no server writes it: the template's is stopped
# for the copy and booted again after.
copies=()
for ((i = 0; i < slots; i++)); do
  [ -f "$pool/$i/system.reg" ] || copies+=("$i")
done
if [ ${#copies[@]} -gt 0 ]; then
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
  for i in "${copies[@]}"; do
    rm -rf "$pool/$i" && cp -a "$template" "$pool/$i"
  done
  wine_prefix_boot virtual
fi

# Each slot: its display, then its prefix booted in a server of its own.
template_display=$DISPLAY
boot_pids=()
for ((i = 0; i < slots; i++)); do
  start_xvfb
  slot_pids+=("$xvfb_started_pid")
  printf "WINEPREFIX='%s'\nDISPLAY='%s'\n" "$pool/$i" "$DISPLAY" >"$pool/$i.env"
  (
    WINEPREFIX=$pool/$i
    wine_prefix_boot virtual
  ) &
  boot_pids+=($!)
done
# The template's display and prefix, for the gtests' listing.
export DISPLAY=$template_display
for pid in "${boot_pids[@]}"; do wait "$pid"; done

spec=$pool/resources.json
{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"wine": ['
  for ((i = 0; i < slots; i++)); do
    printf '%s{"id": "%d", "slots": 1}' "$([ "$i" -gt 0 ] && echo ", ")" "$i"
  done
  printf ']}]}\n'
} >"$spec"
export WINE_SLOT_POOL=$pool

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error --resource-spec-file "$spec" "$@"
