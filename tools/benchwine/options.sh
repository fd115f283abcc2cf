# Ways of inserting into the LogBox and of trimming it, against each other
# in one run (bench-log-options.exe); sourced by tools/bench-wine.sh (needs
# lib.sh).

# options_run RAW LINES CHARS: one run of every method; its lines go to RAW.
options_run() {
  local raw=$1 out="${1%.txt}-out"
  rm -f "$out"
  wine "$BIN/bench-log-options.exe" "Z:$out" "$2" "$3" </dev/null >/dev/null 2>&1 || true
  tr -d '\r' <"$out" >>"$raw"
  grep -q '^done' "$out" || note "bench-log-options.exe ended early: $(tail -n1 "$out" 2>/dev/null)"
}

bench_options() {
  local raw="$WORK/log-options.txt" lines chars base m t p w
  : >"$raw"
  for lines in ${OPTIONS_LINES//,/ }; do
    for chars in ${OPTIONS_CHARS//,/ }; do
      note "options: $lines lines of $chars characters or more, each method, then trims"
      options_run "$raw" "$lines" "$chars"
      base=$(awk -v n="$lines" -v c="$chars" '$1 == "insert" && $2 == "plain" && $3 == n && $4 == c { print $5 }' "$raw")
      while read -r m t p; do
        result options "$lines lines of $chars+: insertion and its paint, $m (median; 90th $(ms "$p") ms)" \
          "$(ms "$t")" "$(ms "$base")" "$(ratio "$t" "$base")" ms
      done < <(awk -v n="$lines" -v c="$chars" '$1 == "insert" && $3 == n && $4 == c { print $2, $5, $6 }' "$raw")
      while read -r m w; do
        result options "$lines lines of $chars+: working set after them, $m" "$(calc "$w / 1048576")" - - MB
      done < <(awk -v n="$lines" '$1 == "memory" && $3 == n { print $2, $4 }' "$raw" | tail -n 5)
      while read -r k t p; do
        result options "$lines lines of $chars+: removing the oldest $k (median of 5; slowest $(ms "$p") ms)" \
          "$(ms "$t")" - - ms
      done < <(awk '$1 == "trim" { print $3, $4, $5 }' "$raw" | tail -n 4)
    done
  done
}
