#!/usr/bin/env bash
# A short run of the reader fuzzer from the seed corpus, part of the test
# command: prints how many inputs ran and fails on any crash, sanitizer
# report or broken check.
# Usage: tools/fuzz-smoke.sh [SECONDS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=tools/fuzz-run.sh
source tools/fuzz-run.sh

seconds=${1:-5}
work=build/fuzz/smoke
rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"

fuzz_build
status=0
# New inputs go to the work corpus (the first folder), never into the seeds.
"$fuzz_binary" "${fuzz_flags[@]}" -max_total_time="$seconds" -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "$fuzz_seeds" >"$work/fuzz.log" 2>&1 || status=$?

executed=$(fuzz_executed "$work/fuzz.log")
crashes=$(fuzz_crashes "$work/artifacts")
echo "fuzz smoke: $executed inputs executed in ${seconds} s, $crashes crashes"
if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
  tail -n 40 "$work/fuzz.log"
  echo "fuzz smoke FAILED (exit $status); the inputs are in $work/artifacts" >&2
  exit 1
fi
