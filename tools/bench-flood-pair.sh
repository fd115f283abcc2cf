#!/usr/bin/env bash
# Two configurators side by side under Wine, one flooded with reports at the
# line's full rate and one quiet, with real X clicks at the same moments on
# both (tools/benchwine/pair.py): click to wire for ОТПРАВИТЬ and СЧИТАТЬ,
# bytes read against bytes sent, processor time and memory, before, during
# and after the flood. Each window has a Wine prefix, an Xvfb display and a
# pty module of its own. Reports figures; never fails for a slow machine.
#
#   tools/bench-flood-pair.sh [--flood S] [--before S] [--after S] [--click-every S]
#                             [--exe CONFIGURATOR.EXE] [--build DIR] [--label TEXT]
#
# Builds the Windows preset in DIR (build/bench-wine) if needed. Raw lines
# and a screenshot of the flooded window halfway through the flood stay in
# DIR/bench-pair/ (pair-raw.txt, flooded.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=build/bench-wine exe="" pass=()
while [ $# -gt 0 ]; do
  case $1 in
    --flood|--before|--after|--click-every|--label) pass+=("$1" "$2"); shift 2 ;;
    --exe) exe=$(realpath "$2"); shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench-flood-pair.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

if [ ! -f "$build/build.ninja" ]; then cmake --preset windows -B "$build" >/dev/null; fi
cmake --build "$build" --target configurator bench-stamp >/dev/null
build=$(cd "$build" && pwd)
[ -n "$exe" ] || exe="$build/bin/configurator.exe"
work="$build/bench-pair"
rm -rf "$work"
mkdir -p "$work"

source tools/wine-prefix.sh
source tools/xvfb.sh
xvfb_pids=() prefixes=() windows=()
cleanup() {
  local p
  for p in "${prefixes[@]}"; do WINEPREFIX=$p wineserver -k >/dev/null 2>&1 || true; done
  for p in "${xvfb_pids[@]}"; do kill "$p" 2>/dev/null || true; done
}
trap cleanup EXIT
trap 'exit 130' INT TERM
for who in quiet flooded; do
  start_xvfb
  xvfb_pids+=("$xvfb_started_pid")
  # Reused across runs: a fresh prefix costs its boot.
  wine_prefix_use "$build/bench-pair-prefix-$who"
  LC_ALL=ru_RU.CP1251 wine_prefix_boot virtual 2>/dev/null
  prefixes+=("$WINEPREFIX")
  windows+=(--window "$who:$WINEPREFIX:$DISPLAY")
done
python3 tools/benchwine/pair.py --exe "$exe" --stamp "$build/bin/bench-stamp.exe" --out "$work" \
  --shot "$work/flooded.png" "${windows[@]}" "${pass[@]}" | tee "$work/table.md"
