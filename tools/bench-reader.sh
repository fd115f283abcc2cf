#!/usr/bin/env bash
# Builds the reader benchmark (preset bench, build/bench), runs it with
# several repetitions and prints the medians as a table: each poll against
# the floor of copying the same bytes, and against what the line delivers.
# Usage: tools/bench-reader.sh [REPETITIONS]   (default 9)
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions=${1:-9}
out=build/bench/reader-benchmark.json

cmake --preset bench >/dev/null
cmake --build --preset bench -j "$(nproc)" >/dev/null

# Pinned to one core when taskset is there, so that the figures move less.
pin=()
if command -v taskset >/dev/null; then pin=(taskset -c 0); fi
"${pin[@]}" build/bench/bench/reader_benchmark \
  --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true \
  --benchmark_out="$out" --benchmark_out_format=json >/dev/null

python3 - "$out" "$repetitions" <<'PY'
import json, sys

# 115200 baud, 11 bits a byte (start, 8 data, 2 stop).
LINE_BYTES_PER_S = 115200 / 11

path, repetitions = sys.argv[1], sys.argv[2]
runs = json.load(open(path))["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
cases = [name.split("/", 1)[1] for name in median if name.startswith("poll/")]

print(f"Reader poll against a memcpy floor, median of {repetitions} repetitions "
      f"(line: {LINE_BYTES_PER_S:,.0f} bytes/s)")
header = ("case", "bytes", "ns/poll", "floor ns", "x floor", "bytes/s", "x line")
rows = []
for case in cases:
    poll, floor = median["poll/" + case], median["copy/" + case]
    assert poll["time_unit"] == "ns" and floor["time_unit"] == "ns"
    size = int(poll["bytes"])
    ns, floor_ns = poll["real_time"], floor["real_time"]
    rate = size / ns * 1e9
    rows.append((case, f"{size}", f"{ns:.1f}", f"{floor_ns:.1f}", f"{ns / floor_ns:.1f}",
                 f"{rate:,.0f}", f"{rate / LINE_BYTES_PER_S:,.0f}"))
widths = [max(len(r[i]) for r in rows + [header]) for i in range(len(header))]
line = lambda r: "| " + " | ".join(c.ljust(w) if i == 0 else c.rjust(w)
                                   for i, (c, w) in enumerate(zip(r, widths))) + " |"
print(line(header))
print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
for r in rows:
    print(line(r))
PY
