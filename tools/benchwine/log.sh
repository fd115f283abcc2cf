# The log over a long session, sourced by tools/bench-wine.sh (needs lib.sh):
# bench-log.exe adds the lines to the real LogBox and times each insertion;
# the VmRSS of its process is read from here at its checkpoints.

# run_log_bench RAW LINES [hidden]: one run; its answers, and "rss LINES KB"
# at each checkpoint, go to RAW. bench-log.exe writes to a file of its own,
# read here as it grows; at a checkpoint it waits until the file OUT-go holds
# the checkpoint's number.
run_log_bench() {
  local raw=$1 lines=$2 out="${1%.txt}-out" seen=0 total key a b c
  : >"$raw"
  rm -f "$out"
  : >"$out-go"
  wine "$BIN/bench-log.exe" "Z:$out" "$lines" ${3:-} </dev/null >/dev/null 2>&1 &
  log_pid=$!
  while :; do
    total=$( [ -f "$out" ] && wc -l <"$out" || echo 0)
    while [ "$seen" -lt "$total" ]; do
      seen=$((seen + 1))
      read -r key a b c < <(sed -n "${seen}p" "$out")
      case $key in
        checkpoint) echo "rss $a $(rss_kb "$log_pid")" >>"$raw"; echo "$a" >>"$out-go" ;;
        elapsed) note "  $a lines after $b s" ;;
        done) ;;
        *) echo "$key $a $b ${c:-}" >>"$raw" ;;
      esac
    done
    kill -0 "$log_pid" 2>/dev/null || break
    sleep 0.5
  done
  wait "$log_pid" 2>/dev/null || true
  log_pid=""
  grep -q '^done ' "$out" || note "bench-log.exe ended early: $(tail -n1 "$out" 2>/dev/null)"
}

# log_rows RAW LABEL: the table's rows of one run.
log_rows() {
  local raw=$1 label=$2 lines floor to t p rss0 rss1 ws0 ws1 chars per text
  lines=$(awk '$1 == "total" { print $2 }' "$raw")
  floor=$(awk '$1 == "insert" && $3 == 150 { print $4 }' "$raw")
  while read -r to t; do
    result log "$label: AddItem at $to lines (median of 100)" "$(ms "$t")" "$(ms "$floor")" \
      "$(ratio "$t" "$floor")" ms
  done < <(awk '$1 == "insert" && $3 != 150 { print $3, $4 }' "$raw")
  p=$(awk '$1 == "pump" && $3 == 150 { print $4 }' "$raw")
  t=$(awk -v n="$lines" '$1 == "pump" && $3 == n { print $4 }' "$raw")
  result log "$label: messages after one AddItem (paint) at $lines lines" "$(ms "$t")" "$(ms "$p")" \
    "$(ratio "$t" "$p")" ms
  result log "$label: wall time of $lines insertions" "$(awk '$1 == "total" { print $3 }' "$raw")" - - s
  rss0=$(awk '$1 == "rss" && $2 == 0 { print $3 }' "$raw")
  rss1=$(awk -v n="$lines" '$1 == "rss" && $2 == n { print $3 }' "$raw")
  ws0=$(awk '$1 == "memory" && $2 == 0 { print $3 }' "$raw")
  ws1=$(awk -v n="$lines" '$1 == "memory" && $2 == n { print $3 }' "$raw")
  chars=$(awk '$1 == "text" { print $3 }' "$raw")
  text=$(calc "$chars / $lines")
  per=$(calc "($rss1 - $rss0) * 1024 / $lines")
  result log "$label: VmRSS growth per line (floor: its text)" "$per" "$text" "$(ratio "$per" "$text")" bytes
  per=$(calc "($ws1 - $ws0) / $lines")
  result log "$label: working-set growth per line (GetProcessMemoryInfo)" "$per" "$text" \
    "$(ratio "$per" "$text")" bytes
}

bench_log() {
  note "log: $LOG_LINES lines into the real LogBox, window shown (bench-log.exe)"
  run_log_bench "$WORK/log-shown.txt" "$LOG_LINES"
  log_rows "$WORK/log-shown.txt" shown
  if [ "$LOG_HIDDEN_LINES" -gt 0 ]; then
    note "log: $LOG_HIDDEN_LINES lines with the window hidden (no drawing)"
    run_log_bench "$WORK/log-hidden.txt" "$LOG_HIDDEN_LINES" hidden
    log_rows "$WORK/log-hidden.txt" hidden
  fi
}
