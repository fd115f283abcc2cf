# Processor time idle and under a flood of reports, sourced by
# tools/bench-wine.sh (needs lib.sh and startup.sh).

readonly WakeMs=20
wake_seconds=$(awk -v ms="$WakeMs" 'BEGIN { print ms / 1000 }')
clock_tick=$(getconf CLK_TCK)

# cpu_window PID SECONDS|MOVES OUT: processor time of the program and of the
# Wine server over a span: SECONDS of sleep, or MOVES pointer movements
# WakeMs apart (one xdotool chain). Appends "PROGRAM_MS SERVER_MS WALL_NS" to OUT.
cpu_window() {
  local pid=$1 span=$2 out=$3 server p0 s0 p1 s1 t0 t1 moves=() i
  server=$(wineserver_pid) || die "no Wine server of this prefix"
  if [ "${span#moves=}" != "$span" ]; then
    for i in $(seq "${span#moves=}"); do
      moves+=(mousemove $((i % 2 ? 64 : 60)) 200 sleep "$wake_seconds")
    done
  fi
  p0=$(cpu_ticks "$pid") s0=$(cpu_ticks "$server")
  now t0
  if [ ${#moves[@]} -gt 0 ]; then xdotool "${moves[@]}"; else sleep "$span"; fi
  now t1
  p1=$(cpu_ticks "$pid") s1=$(cpu_ticks "$server")
  echo "$(( (p1 - p0) * 1000 / clock_tick )) $(( (s1 - s0) * 1000 / clock_tick )) $((t1 - t0))" >>"$out"
}

# idle_runs CLASS EXE OUT: CPU_RUNS starts, each idle for 10 s with no input.
idle_runs() {
  local class=$1 exe=$2 out=$3 i
  for i in $(seq "$CPU_RUNS"); do
    one_start "$class" "$exe"
    sleep 1
    cpu_window "$program_pid" 10 "$out"
    close_program "$class"
  done
}

# log_reports: the complete readings in the configurator's log, its lines
# and its characters.
log_reports() {
  local text
  text=$(wine "$BIN/window-probe.exe" log </dev/null 2>/dev/null) || { echo "0 0 0"; return; }
  [ -n "$text" ] || { echo "0 0 0"; return; }
  echo "$(grep -oE '[+-][0-9]{2}\.[0-9]{2} C' <<<"$text" | wc -l) $(grep -c '' <<<"$text") ${#text}"
}

# flood_runs CLASS EXE OUT [flood]: FLOOD_RUNS starts, each under pointer
# movements WakeMs apart for FLOOD_SECONDS, with a flood of reports on COM5
# when asked. Appends to OUT the CPU line, then "reports LOGGED LINES CHARS
# SENT DROPPED RSS_GROWTH_KB": what the log and VmRSS grew by meanwhile.
flood_runs() {
  local class=$1 exe=$2 out=$3 flood=${4:-} i mark rss0 rss1 sent=0 dropped=0 moves
  local r0=0 l0=0 c0=0 r1=0 l1=0 c1=0
  moves=$(( FLOOD_SECONDS * 1000 / WakeMs ))
  for i in $(seq "$FLOOD_RUNS"); do
    one_start "$class" "$exe"
    sleep 1
    [ "$class" = "$ConfClass" ] && read -r r0 l0 c0 < <(log_reports)
    mark=$(sim_mark) rss0=$(rss_kb "$program_pid")
    [ -n "$flood" ] && sim flood COM5 on >/dev/null
    cpu_window "$program_pid" "moves=$moves" "$out"
    [ -n "$flood" ] && sim flood COM5 off >/dev/null
    rss1=$(rss_kb "$program_pid")
    if [ -n "$flood" ]; then
      sent=$(tail -n +"$((mark + 1))" "$sim_log" | awk '$2 == "COM5" && $3 == "tx" {
        for (i = 4; i <= NF; i++) if ($i == "54") n++ } END { print n + 0 }')
      dropped=$(tail -n +"$((mark + 1))" "$sim_log" |
        awk '$2 == "COM5" && $3 == "drop" { n += $4 } END { print n + 0 }')
    fi
    [ "$class" = "$ConfClass" ] && read -r r1 l1 c1 < <(log_reports)
    echo "reports $((r1 - r0)) $((l1 - l0)) $((c1 - c0)) $sent $dropped $((rss1 - rss0))" >>"$out"
    close_program "$class"
  done
}

# col FILE N [reports]: the median of column N of the CPU lines (or of the
# "reports" lines) of FILE.
col() {
  if [ "${3:-}" = reports ]; then awk -v n="$2" '$1 == "reports" { print $n }' "$1" | median
  else awk -v n="$2" '$1 != "reports" { print $n }' "$1" | median; fi
}

# core_pct MS NS: processor time as % of one core over a wall span.
core_pct() { awk -v c="$1" -v w="$2" 'BEGIN { printf "%.1f", c * 1e8 / w }'; }

bench_cpu() {
  note "cpu: $CPU_RUNS runs each of 10 s idle; $FLOOD_RUNS of ${FLOOD_SECONDS} s of wake-ups every $WakeMs ms"
  start_sim COM5=module COM99=silent
  local ci="$WORK/cpu-idle-conf.txt" bi="$WORK/cpu-idle-bare.txt" cf="$WORK/cpu-flood-conf.txt"
  local cw="$WORK/cpu-wakes-conf.txt" bf="$WORK/cpu-wakes-bare.txt"
  : >"$ci"; : >"$bi"; : >"$cf"; : >"$cw"; : >"$bf"
  idle_runs "$ConfClass" "$BIN/configurator.exe" "$ci"
  idle_runs "$BareClass" "$BIN/bare-window.exe" "$bi"
  flood_runs "$ConfClass" "$BIN/configurator.exe" "$cf" flood
  flood_runs "$BareClass" "$BIN/bare-window.exe" "$bf"
  sim reports COM5 off >/dev/null
  flood_runs "$ConfClass" "$BIN/configurator.exe" "$cw"
  stop_sim

  local c b f w n
  c=$(col "$ci" 1); b=$(col "$bi" 1)
  result cpu "idle 10 s: program CPU time" "$c" "$b" "$(ratio "$c" "$b")" ms
  c=$(col "$ci" 2); b=$(col "$bi" 2)
  result cpu "idle 10 s: Wine server CPU time" "$c" "$b" "$(ratio "$c" "$b")" ms
  local span bspan wspan
  span=$(col "$cf" 3); bspan=$(col "$bf" 3); wspan=$(col "$cw" 3)
  f=$(core_pct "$(col "$cf" 1)" "$span"); b=$(core_pct "$(col "$bf" 1)" "$bspan")
  w=$(core_pct "$(col "$cw" 1)" "$wspan")
  result cpu "flood + wake-ups every $WakeMs ms: program, % of one core" "$f" "$b" "$(ratio "$f" "$b")" %
  result cpu "wake-ups alone (no reports): program, % of one core" "$w" "$b" "$(ratio "$w" "$b")" %
  f=$(core_pct "$(col "$cf" 2)" "$span"); b=$(core_pct "$(col "$bf" 2)" "$bspan")
  result cpu "flood + wake-ups: Wine server, % of one core" "$f" "$b" "$(ratio "$f" "$b")" %
  result cpu "flood: wall span of the $((FLOOD_SECONDS * 1000 / WakeMs)) wake-ups" "$(ms "$span")" \
    "$(ms "$bspan")" - ms
  local logged lines chars sent dropped growth
  logged=$(col "$cf" 2 reports); lines=$(col "$cf" 3 reports); chars=$(col "$cf" 4 reports)
  sent=$(col "$cf" 5 reports); dropped=$(col "$cf" 6 reports); growth=$(col "$cf" 7 reports)
  result cpu "flood: readings that reached the log (floor: sent)" "$logged" "$sent" \
    "$(ratio "$logged" "$sent")" reports
  result cpu "flood: log lines added (polls that took a report)" "$lines" - - lines
  result cpu "flood: log characters per line" "$(calc "$chars / ($lines > 0 ? $lines : 1)")" - - chars
  # Where the processor time goes: compare with the log section's lines of this length.
  result cpu "flood: program CPU time per log line added" \
    "$(awk -v c="$(col "$cf" 1)" -v n="$lines" 'BEGIN { printf "%.2f", (n > 0 ? c / n : 0) }')" - - ms
  result cpu "flood: bytes the module dropped (host queue full)" "$dropped" - - bytes
  n=$(calc "$growth * 1024 / ($chars > 0 ? $chars : 1)")
  result cpu "flood: VmRSS growth per log character (floor: 1 byte)" "$n" 1 "$(ratio "$n" 1)" bytes
  result cpu "VmRSS growth over the span: flood / wake-ups alone / bare" "$(calc "$growth")" \
    "$(col "$cw" 7 reports) / $(col "$bf" 7 reports)" - kB
}
