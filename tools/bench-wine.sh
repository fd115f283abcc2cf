#!/usr/bin/env bash
# Benchmarks of the configurator under Wine, each figure beside a floor
# measured in the same run: start-up and a click against bench-floor (the
# same fixed work in straight-line code, run in turn with the configurator),
# scan cost, reply to screen, the log over a long session, processor time
# idle, with the pointer on a button, and under a flood; the cost of single
# Wine calls; a day of readings in the bounded log, and a long flood it must
# survive; ways of inserting into the log and trimming it (options, not in
# the default list).
# They report figures and never fail for a slow machine.
#
#   tools/bench-wine.sh [--runs N] [--log-lines N] [--log-hidden-lines N] [--log-steps-lines N]
#                       [--log-wide-lines N] [--log-wide-chars N]
#                       [--cpu-runs N] [--flood-runs N] [--flood-seconds S]
#                       [--hover-runs N] [--hover-seconds S]
#                       [--day-lines N] [--day-window hidden|shown] [--long-flood-seconds S] [--flood-click-every S]
#                       [--options-lines N,N] [--options-chars N,N]
#                       [--only startup,scan,click,hover,calls,log,cpu,day,flood,options] [--build DIR]
#
# Builds the Windows preset in DIR (build/bench-wine) if needed, runs in a Wine
# prefix and Xvfb display of its own (tools/wine-env.sh) against the
# simulated module (tools/module-sim.py), and prints a table. Raw samples and
# the simulator's logs stay in DIR/bench-run/. Runs in different build
# directories do not disturb each other, apart from the load they make.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

RUNS=7 LOG_LINES=100000 LOG_HIDDEN_LINES=10000 LOG_STEPS_LINES=20000 LOG_WIDE_LINES=1000 LOG_WIDE_CHARS=300 CPU_RUNS=3 FLOOD_RUNS=3 FLOOD_SECONDS=60 HOVER_RUNS=7 HOVER_SECONDS=10
LONG_FLOOD_SECONDS=1800 FLOOD_CLICK_EVERY=60 DAY_LINES=101000 DAY_WINDOW=hidden
OPTIONS_LINES=2000,20000 OPTIONS_CHARS=8,1000
only=startup,scan,click,hover,calls,log,cpu,day,flood
build=build/bench-wine
while [ $# -gt 0 ]; do
  case $1 in
    --runs) RUNS=$2; shift 2 ;;
    --log-lines) LOG_LINES=$2; shift 2 ;;
    --log-hidden-lines) LOG_HIDDEN_LINES=$2; shift 2 ;;
    --log-steps-lines) LOG_STEPS_LINES=$2; shift 2 ;;
    --log-wide-lines) LOG_WIDE_LINES=$2; shift 2 ;;
    --log-wide-chars) LOG_WIDE_CHARS=$2; shift 2 ;;
    --cpu-runs) CPU_RUNS=$2; shift 2 ;;
    --flood-runs) FLOOD_RUNS=$2; shift 2 ;;
    --flood-seconds) FLOOD_SECONDS=$2; shift 2 ;;
    --hover-runs) HOVER_RUNS=$2; shift 2 ;;
    --hover-seconds) HOVER_SECONDS=$2; shift 2 ;;
    --long-flood-seconds) LONG_FLOOD_SECONDS=$2; shift 2 ;;
    --flood-click-every) FLOOD_CLICK_EVERY=$2; shift 2 ;;
    --day-lines) DAY_LINES=$2; shift 2 ;;
    --day-window) DAY_WINDOW=$2; shift 2 ;;
    --options-lines) OPTIONS_LINES=$2; shift 2 ;;
    --options-chars) OPTIONS_CHARS=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    -h|--help) sed -n '2,24p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench-wine.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
done

if [ ! -f "$build/build.ninja" ]; then cmake --preset windows -B "$build" >/dev/null; fi
cmake --build "$build" --target configurator window-probe bare-window bench-floor bench-stamp bench-log bench-log-options bench-calls >/dev/null

BIN="$root/$build/bin"
SIM="$root/tools/module-sim.py"
WORK="$root/$build/bench-run"
RESULTS="$WORK/results.txt"
rm -rf "$WORK"
mkdir -p "$WORK"
: >"$RESULTS"

source tests/e2e/texts.sh
source tools/benchwine/lib.sh
source tools/benchwine/startup.sh
source tools/benchwine/click.sh
source tools/benchwine/hover.sh
source tools/benchwine/calls.sh
source tools/benchwine/log.sh
source tools/benchwine/cpu.sh
source tools/benchwine/day.sh
source tools/benchwine/flood.sh
source tools/benchwine/options.sh

wine_env_stop() { true; }
trap 'cleanup_all; wine_env_stop' EXIT
trap 'exit 130' INT TERM
# bash warns that the host lacks the locale that gives Wine its code page.
source tools/wine-env.sh "$build" 2>/dev/null

start_stamp
for section in ${only//,/ }; do
  case $section in
    startup|scan|click|hover|calls|log|cpu|day|flood|options) "bench_$section" ;;
    *) die "no section $section" ;;
  esac
done
stop_stamp

print_table() {
  printf '\nWine: %s; %s; runs: %s (median)\n\n' "$(wine --version)" "$(nproc) cores" "$RUNS"
  {
    echo "section|figure|value|floor|x floor|unit"
    cat "$RESULTS"
  } | column -t -s '|'
}
print_table | tee "$WORK/table.txt"
