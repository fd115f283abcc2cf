#!/usr/bin/env bash
# Runs the Windows build's tests through Wine, side by side: each test in a
# Wine prefix and an Xvfb display of its own, taken from a pool of prefixes
# (BUILD_DIR/wine-pool/N) copied once from one template (BUILD_DIR/wineprefix),
# as many as the tests that run at once (-j N, as for ctest), each booted
# in a Wine server of its own before any test so that Wine's helper
# processes do not inherit a test's output pipe.
# Each test takes a free slot of the pool as it starts (tools/wine-slot.sh);
# tests that must still share run serially and say why (RUN_SERIAL).
# Usage: wine-ctest.sh [BUILD_DIR] [CTEST_OPTION...]
set -euo pipefail
build_dir=${1:-build/windows}
shift || true
here=$(cd "$(dirname "$0")" && pwd)

slots=${CTEST_PARALLEL_LEVEL:-1}
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case ${args[i]} in
    -j|--parallel) slots=${args[i + 1]:-1} ;;
    -j*) slots=${args[i]#-j} ;;
    --parallel=*) slots=${args[i]#--parallel=} ;;
  esac
done
[[ $slots =~ ^[1-9][0-9]*$ ]] || slots=1

# shellcheck source=tools/wine-prefix.sh
source "$here/wine-prefix.sh"
# shellcheck source=tools/xvfb.sh
source "$here/xvfb.sh"
export LC_ALL=ru_RU.CP1251
build_dir=$(cd "$build_dir" && pwd)
template=$build_dir/wineprefix
pool=$build_dir/wine-pool
mkdir -p "$pool"

slot_pids=()
stop_pool() {
  local i
  for ((i = 0; i < slots; i++)); do
    WINEPREFIX=$pool/$i wineserver -k >/dev/null 2>&1 || true
  done
  if [ ${#slot_pids[@]} -gt 0 ]; then kill "${slot_pids[@]}" 2>/dev/null || true; fi
}
trap stop_pool EXIT

# The displays first: a prefix boots on its display.
displays=()
for ((i = 0; i < slots; i++)); do
  start_xvfb
  slot_pids+=("$xvfb_started_pid")
  displays+=("$DISPLAY")
done

# The template, made once and left with no server running, so that it can
# be copied whole: a slot missing from the pool is a copy of it whose system
# folder shares the template's files (wine_prefix_copy). Another Wine would
# update those files in every slot at its first boot, all at once: with
# another version the template and the pool are made again.
wine_prefix_use "$template"
wine_version=$(wine --version 2>/dev/null || echo unknown)
if [ "$(cat "$pool/wine-version" 2>/dev/null)" != "$wine_version" ]; then
  rm -rf "$template" "${pool:?}"/[0-9]*
  mkdir -p "$pool" && echo "$wine_version" >"$pool/wine-version"
fi
if [ ! -f "$template/system.reg" ]; then
  DISPLAY=${displays[0]} wine_prefix_boot virtual
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w 2>/dev/null || true
fi
for ((i = 0; i < slots; i++)); do
  [ -f "$pool/$i/system.reg" ] || { rm -rf "$pool/$i" && wine_prefix_copy "$template" "$pool/$i"; }
done
# A test that needs a prefix of its own (the setup program's, the service's)
# copies the template rather than creating one.
export WINE_TEMPLATE_PREFIX=$template

# Each slot booted in a server of its own, all at once.
boot_pids=()
for ((i = 0; i < slots; i++)); do
  printf "WINEPREFIX='%s'\nDISPLAY='%s'\n" "$pool/$i" "${displays[i]}" >"$pool/$i.env"
  (
    export WINEPREFIX=$pool/$i DISPLAY=${displays[i]}
    wine_prefix_boot virtual
  ) &
  boot_pids+=($!)
done
for pid in "${boot_pids[@]}"; do wait "$pid"; done
# Slot 0's prefix and display for the listing of the gtests' cases, which
# CTest runs before any test.
export WINEPREFIX=$pool/0 DISPLAY=${displays[0]}

echo "$slots" >"$pool/count"
export WINE_SLOT_POOL=$pool

ctest --test-dir "$build_dir" --output-on-failure --no-tests=error "$@"
