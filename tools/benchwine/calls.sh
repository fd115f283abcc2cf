# The cost of single calls under Wine (bench-calls.exe), sourced by
# tools/bench-wine.sh (needs lib.sh): what a wake-up or a start-up step pays
# for each server call, against a call answered in the process.
bench_calls() {
  note "calls: bench-calls.exe, the median of 7 batches per call"
  local out="$WORK/calls.txt" floor name ns
  wine "$BIN/bench-calls.exe" </dev/null >"$out" 2>/dev/null || die "bench-calls failed"
  floor=$(awk '$1 == "GetWindowLongA" { print $2 }' "$out")
  while read -r name ns; do
    ns=${ns%$'\r'}
    result calls "$name, one call" "$(awk -v n="$ns" 'BEGIN { printf "%.2f", n / 1000 }')" \
      "$(awk -v n="$floor" 'BEGIN { printf "%.2f", n / 1000 }')" "$(ratio "$ns" "$floor")" us
  done <"$out"
}
