# The log over a long session, sourced by tools/bench-wine.sh (needs lib.sh):
# bench-log.exe adds the lines to the real LogBox and times each insertion;
# the VmRSS of its process is read from here at its checkpoints.

# run_log_bench RAW LINES [hidden] [steps]: one run; its answers, and "rss LINES KB"
# at each checkpoint, go to RAW. bench-log.exe writes to a file of its own,
# read here as it grows; at a checkpoint it waits until the file OUT-go holds
# the checkpoint's number.
run_log_bench() {
  local raw=$1 lines=$2 out="${1%.txt}-out" seen=0 total key a b c
  : >"$raw"
  rm -f "$out"
  : >"$out-go"
  wine "$BIN/bench-log.exe" "Z:$out" "$lines" "${@:3}" </dev/null >/dev/null 2>&1 &
  log_pid=$!
  while :; do
    total=$( [ -f "$out" ] && wc -l <"$out" || echo 0)
    while [ "$seen" -lt "$total" ]; do
      seen=$((seen + 1))
      read -r key a b c < <(sed -n "${seen}p" "$out" | tr -d "\r")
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
  result log "$label: insertion at 51-150 lines, the floor (median of 100)" "$(ms "$floor")" - - ms
  while read -r to t; do
    result log "$label: insertion at $to lines (median of 100)" "$(ms "$t")" "$(ms "$floor")" \
      "$(ratio "$t" "$floor")" ms
  done < <(awk '$1 == "insert" && $3 != 150 { print $3, $4 }' "$raw")
  p=$(awk '$1 == "pump" && $3 == 150 { print $4 }' "$raw")
  t=$(awk -v n="$lines" '$1 == "pump" && $3 == n { print $4 }' "$raw")
  result log "$label: messages after one insertion (paint) at $lines lines" "$(ms "$t")" "$(ms "$p")" \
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

# step_rows RAW LABEL: each message of the insertion, near 100 lines against
# the end of the run, and what it grows by per line already in the log.
step_rows() {
  local raw=$1 label=$2 lines name t0 t1
  lines=$(awk '$1 == "total" { print $2 }' "$raw")
  while read -r name; do
    # The name through the environment: awk -v would turn its "\n" into a line feed.
    t0=$(STEP=$name awk '$1 == "step" && $3 == 150 && $4 == ENVIRON["STEP"] { print $5 }' "$raw")
    t1=$(STEP=$name awk -v n="$lines" '$1 == "step" && $3 == n && $4 == ENVIRON["STEP"] { print $5 }' "$raw")
    result log "$label: $name at $lines lines (near 100 lines as floor)" \
      "$(awk -v n="$t1" 'BEGIN { printf "%.1f", n / 1e3 }')" \
      "$(awk -v n="$t0" 'BEGIN { printf "%.1f", n / 1e3 }')" "$(ratio "$t1" "$t0")" us
    result log "$label: $name, growth per line in the log" \
      "$(awk -v a="$t0" -v b="$t1" -v n="$lines" 'BEGIN { printf "%.1f", (b - a) / (n - 150) }')" - - ns
  done < <(awk '$1 == "step" && $3 == 150 { print $4 }' "$raw")
}

# insert_at RAW: the median insertion at the end of the run, in ns.
insert_at() { awk '$1 == "total" { n = $2 } $1 == "insert" { t[$3] = $4 } END { print t[n] }' "$1"; }

bench_log() {
  local wide="$LOG_WIDE_CHARS-character lines"
  note "log: $LOG_LINES lines into the real LogBox, window shown (bench-log.exe)"
  run_log_bench "$WORK/log-shown.txt" "$LOG_LINES"
  log_rows "$WORK/log-shown.txt" shown
  if [ "$LOG_HIDDEN_LINES" -gt 0 ]; then
    note "log: $LOG_HIDDEN_LINES lines with the window hidden (no drawing)"
    run_log_bench "$WORK/log-hidden.txt" "$LOG_HIDDEN_LINES" hidden
    log_rows "$WORK/log-hidden.txt" hidden
  fi
  if [ "$LOG_STEPS_LINES" -gt 0 ]; then
    note "log: $LOG_STEPS_LINES lines, each message of the insertion timed, in the LogBox and in a bare rich edit"
    run_log_bench "$WORK/log-steps.txt" "$LOG_STEPS_LINES" steps
    run_log_bench "$WORK/log-bare.txt" "$LOG_STEPS_LINES" bare
    log_rows "$WORK/log-bare.txt" "bare rich edit"
    step_rows "$WORK/log-steps.txt" "LogBox"
    step_rows "$WORK/log-bare.txt" "bare rich edit"
    result log "insertion at $LOG_STEPS_LINES lines: LogBox (floor: bare rich edit)" \
      "$(ms "$(insert_at "$WORK/log-steps.txt")")" "$(ms "$(insert_at "$WORK/log-bare.txt")")" \
      "$(ratio "$(insert_at "$WORK/log-steps.txt")" "$(insert_at "$WORK/log-bare.txt")")" ms
  fi
  if [ "$LOG_WIDE_LINES" -gt 0 ]; then
    note "log: $LOG_WIDE_LINES lines of $LOG_WIDE_CHARS characters, as polls take them in a flood"
    run_log_bench "$WORK/log-wide.txt" "$LOG_WIDE_LINES" "chars=$LOG_WIDE_CHARS"
    run_log_bench "$WORK/log-wide-bare.txt" "$LOG_WIDE_LINES" bare "chars=$LOG_WIDE_CHARS"
    log_rows "$WORK/log-wide.txt" "$wide"
    log_rows "$WORK/log-wide-bare.txt" "$wide, bare rich edit"
    result log "$wide, insertion at $LOG_WIDE_LINES lines: LogBox (floor: bare rich edit)" \
      "$(ms "$(insert_at "$WORK/log-wide.txt")")" "$(ms "$(insert_at "$WORK/log-wide-bare.txt")")" \
      "$(ratio "$(insert_at "$WORK/log-wide.txt")" "$(insert_at "$WORK/log-wide-bare.txt")")" ms
  fi
}
