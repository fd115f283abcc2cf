#!/usr/bin/env bash
# A long run of the reader fuzzer: at least INPUTS inputs in all, spread
# over WORKERS processes that share one work corpus. Prints the inputs
# executed, the crashes and the time; fails on any crash.
# Usage: tools/fuzz-long.sh [INPUTS] [WORKERS]   (default 10000000, nproc)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/fuzz-run.sh
source tools/fuzz-run.sh

total=${1:-10000000}
workers=${2:-$(nproc)}
per_worker=$(( (total + workers - 1) / workers ))
work=build/fuzz/long
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"

fuzz_build
start=$(date +%s)
pids=()
for i in $(seq 1 "$workers"); do
  "$fuzz_binary" "${fuzz_flags[@]}" -runs="$per_worker" -seed="$i" -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$fuzz_seeds" >"$work/worker-$i.log" 2>&1 &
  pids+=("$!")
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
seconds=$(( $(date +%s) - start ))

executed=$(fuzz_executed "$work"/worker-*.log)
crashes=$(fuzz_crashes "$work/artifacts")
corpus=$(find "$work/corpus" -type f | wc -l)
echo "fuzz long: $executed inputs executed in $seconds s by $workers workers, $crashes crashes" \
  "($failed workers failed, $corpus inputs in the work corpus)"
if [ "$failed" -ne 0 ] || [ "$crashes" -ne 0 ]; then
  echo "fuzz long FAILED; logs in $work, inputs in $work/artifacts" >&2
  exit 1
fi
