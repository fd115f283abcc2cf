// The page's 7-day plot as the store answers it: HistoryReader::AtMost on
// the last 7 days of FILE, at most POINTS points, K times. Prints the median
// and the slowest time of a query.
// Usage: history_query_bench FILE K POINTS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sensorctl/history/HistoryQuery.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: history_query_bench FILE K POINTS\n");
    return 2;
  }
  auto opened = cfg::history::HistoryReader::Open(argv[1]);
  if (!opened) {
    std::fprintf(stderr, "%s\n", opened.Failure().message.c_str());
    return 1;
  }
  const auto reader = opened.Take();
  const int k = std::atoi(argv[2]);
  const std::size_t points = std::strtoul(argv[3], nullptr, 10);
  const auto latest = reader->Latest();
  if (!latest) return 1;
  const cfg::history::HistoryRange range{latest->timeMs - 7LL * 86'400'000, latest->timeMs + 1};
  std::vector<double> ms;
  std::size_t got = 0, bucket = 0;
  for (int i = 0; i < k; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const cfg::history::HistorySeries series = reader->AtMost(range, points);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    got = series.points.size();
    bucket = static_cast<std::size_t>(series.bucketMs);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("store: %zu buckets of %zu s, median %.2f ms, slowest %.2f ms a query\n", got, bucket / 1000,
              ms[ms.size() / 2], ms.back());
  return 0;
}
