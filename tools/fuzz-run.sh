#!/usr/bin/env bash
# Sourced by fuzz-smoke.sh and fuzz-long.sh: builds the reader fuzzer
# (preset fuzz, build/fuzz) and sums up what a set of libFuzzer logs and
# artifacts say.

fuzz_binary=build/fuzz/tests/fuzz/reader_fuzzer
fuzz_seeds=tests/fuzz/corpus
# The largest seed is a 4 KB report; leave room to grow it a little.
fuzz_flags=(-max_len=4200 -timeout=10 -print_final_stats=1)

fuzz_build() {
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$(nproc)" >/dev/null
}

# Inputs executed, summed over the given logs.
fuzz_executed() {
  cat "$@" | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ n += $1 } END { print n + 0 }'
}

# Inputs libFuzzer kept as crashes, leaks, time-outs or out-of-memory.
fuzz_crashes() {
  find "$1" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l
}
