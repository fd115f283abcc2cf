# A day of readings in the log, and past its bound; sourced by
# tools/bench-wine.sh (needs lib.sh and log.sh).

bench_day() {
  note "day: $DAY_LINES readings into the real LogBox with its bound, window $DAY_WINDOW (bench-log.exe)"
  local raw="$WORK/log-day.txt" trims fewest slowest kept chars newest rss0 rss1 floor
  if [ "$DAY_WINDOW" = hidden ]; then run_log_bench "$raw" "$DAY_LINES" hidden
  else run_log_bench "$raw" "$DAY_LINES"; fi
  trims=$(awk '$1 == "trim"' "$raw" | wc -l)
  fewest=$(awk '$1 == "trim" { if (n == "" || $3 < n) n = $3 } END { print n + 0 }' "$raw")
  slowest=$(awk '$1 == "trim" && $5 > m { m = $5 } END { print m + 0 }' "$raw")
  read -r _ _ kept chars newest < <(awk '$1 == "kept"' "$raw")
  floor=$(awk '$1 == "insert" && $3 == 150 { print $4 }' "$raw")
  result day "window while the readings were added" "$DAY_WINDOW" - - -
  result day "readings added, one line each" "$DAY_LINES" 86400 "$(ratio "$DAY_LINES" 86400)" lines
  result day "lines kept at the end (floor: a day at one a second)" "$kept" 86400 "$(ratio "$kept" 86400)" lines
  result day "fewest lines left by a trim" "$fewest" 86400 "$(ratio "$fewest" 86400)" lines
  result day "characters kept at the end (a line's end counts one)" "$chars" - - chars
  result day "the newest line on top is the last reading added" "$([ "$newest" = 1 ] && echo yes || echo no)" - - -
  result day "trims" "$trims" - - -
  result day "slowest trimming insertion (floor: one insertion near 100 lines)" "$(ms "$slowest")" \
    "$(ms "$floor")" "$(ratio "$slowest" "$floor")" ms
  result day "insertion at $DAY_LINES lines (median of 100)" "$(ms "$(insert_at "$raw")")" "$(ms "$floor")" \
    "$(ratio "$(insert_at "$raw")" "$floor")" ms
  rss0=$(awk '$1 == "rss" && $2 == 0 { print $3 }' "$raw")
  rss1=$(awk -v n="$DAY_LINES" '$1 == "rss" && $2 == n { print $3 }' "$raw")
  result day "VmRSS at the end (floor: before the first line)" "$(calc "$rss1 / 1024")" "$(calc "$rss0 / 1024")" \
    "$(ratio "$rss1" "$rss0")" MB
  result day "wall time of the insertions" "$(awk '$1 == "total" { print $3 }' "$raw")" - - s
}
