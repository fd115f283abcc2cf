#!/usr/bin/env bash
# monitor --history measured beside bare SQLite, in one run (preset bench,
# build/bench; farm-bench pairs each with its floor, A B A B ...):
#   - the write of a reading through HistoryStore beside a bare C loop of the
#     same statements with the same settings, on a tmpfs (the processor's
#     work alone) and on the disk of WORK (with its fsync);
#   - the files of a year at one reading a second and every 10 s, with the
#     default retention (30 days of readings, every minute) and with every
#     reading kept: their sizes;
#   - the 7-day plot's query (HistoryReader::AtMost, 1000 points) on the
#     year at 1 s with every reading kept, beside the same SQL run bare.
# WORK (default /var/tmp/sensorctl-bench-history) needs about 1 GB; the
# tmpfs is mounted under it (root) and unmounted at the end.
# Usage: tools/bench-history.sh [WORK] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
work=${1:-/var/tmp/sensorctl-bench-history}
runs=${2:-9}

cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 --target history_write_bench history_write_floor history_query_bench \
  history_query_floor history_year_file >/dev/null
bin=$PWD/build/bench/bench/history

mkdir -p "$work/tmpfs"
mountpoint -q "$work/tmpfs" || mount -t tmpfs -o size=256m tmpfs "$work/tmpfs"
trap 'umount "$work/tmpfs" 2>/dev/null || true' EXIT

write() {  # DIR N: the store's write beside the floor's
  local dir=$1 n=$2
  echo "== write of a reading, $n readings in $dir"
  farm-bench -n "$runs" --timeout 600 \
    --vs "sh -c 'rm -f $dir/floor.db*; exec $bin/history_write_floor $dir/floor.db $n >>$dir/floor.out'" \
    -- sh -c "rm -f $dir/store.db*; exec $bin/history_write_bench $dir/store.db $n >>$dir/store.out"
  tail -n 1 "$dir/store.out" "$dir/floor.out"
  rm -f "$dir"/*.out
}
write "$work/tmpfs" 50000
write "$work" 1000

echo "== a year of readings"
for period in 1 10; do
  "$bin/history_year_file" "$work/year-${period}s-default.db" "$period" 30
  "$bin/history_year_file" "$work/year-${period}s-all.db" "$period" 0
done

echo "== the 7-day plot's query on a year at 1 s, every reading kept"
year=$work/year-1s-all.db
# Once first, the file then in the page cache as on a running gateway; the
# floor asks for the buckets the store chose (15 min: 7 days in 672 of them).
bucket=$("$bin/history_query_bench" "$year" 200 1000 | tee /dev/stderr | sed -n 's/.* buckets of \([0-9]*\) s,.*/\1/p')
farm-bench -n "$runs" --timeout 600 --vs "sh -c 'exec $bin/history_query_floor $year 200 $bucket 1000 >>$work/floor.out'" \
  -- sh -c "exec $bin/history_query_bench $year 200 1000 >>$work/store.out"
tail -n 1 "$work/store.out" "$work/floor.out"
rm -f "$work"/*.out
