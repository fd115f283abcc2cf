// A history's series as the lines of each format sensorctl history writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sensorctl/history/HistoryLines.h"

namespace cfg::history {
namespace {

constexpr std::int64_t At = 1798185600000;  // 2026-12-25T08:00:00Z

// Each call of the callback becomes one element, so a test compares the number, order and text of
// the lines together. The `true` gives stamps in UTC: those expected below end in Z whatever the
// machine's zone.
std::vector<std::string> Lines(const HistorySeries& series, HistoryFormat format) {
  std::vector<std::string> lines;
  WriteHistoryLines(series, format, true, "hall room", [&](const std::string& line) { lines.push_back(line); });
  return lines;
}

// The gap, from 500 to 1500 ms, lies between the points at 0 and 2000 ms, so a writer that put
// gaps after the points would fail on order. The raw text holds a comma, a space and quotes, the
// characters the formats treat differently.
HistorySeries Readings() {
  HistorySeries series;
  HistoryPoint number;
  number.timeMs = At;
  number.value = "21.18";
  HistoryPoint text;
  text.timeMs = At + 2000;
  text.raw = "E,1 \"x\"";
  series.points = {number, text};
  series.gaps = {{At + 500, At + 1500, GapPortAway}};
  return series;
}

// The quotes in the raw text stay bare in Text, are doubled in Csv and get a backslash in Influx.
TEST(HistoryLines, ReadingsAndTheirGapInEachFormat) {
  EXPECT_EQ(Lines(Readings(), HistoryFormat::Text),
            (std::vector<std::string>{"2026-12-25T08:00:00.000Z  21.18 C",
                                      "2026-12-25T08:00:00.500Z  gap until 2026-12-25T08:00:01.500Z (port-away)",
                                      "2026-12-25T08:00:02.000Z  no number  \"E,1 \"x\"\""}));
  EXPECT_EQ(Lines(Readings(), HistoryFormat::Csv),
            (std::vector<std::string>{"time,temperature,raw,gap,gap_until", "2026-12-25T08:00:00.000Z,21.18,,,",
                                      "2026-12-25T08:00:00.500Z,,,port-away,2026-12-25T08:00:01.500Z",
                                      "2026-12-25T08:00:02.000Z,,\"E,1 \"\"x\"\"\",,"}));
  // No line for the gap: line protocol has none, the points' absence is it.
  EXPECT_EQ(Lines(Readings(), HistoryFormat::Influx),
            (std::vector<std::string>{"temperature,sensor=hall\\ room value=21.18 1798185600000000000",
                                      "temperature,sensor=hall\\ room raw=\"E,1 \\\"x\\\"\" 1798185602000000000"}));
}

// Influx drops the trailing zero, 21.10 to 21.1, and marks the count with `i`, which makes it an
// integer field in line protocol. Csv keeps 21.10 as stored.
TEST(HistoryLines, BucketsAsInfluxFieldsWithTheirCountAnInteger) {
  HistorySeries series;
  series.buckets = true;
  series.bucketMs = 3600000;
  for (int i = 0; i < 2; ++i) {
    HistoryPoint bucket;
    bucket.timeMs = At + i * series.bucketMs;
    bucket.min = "20.95";
    bucket.mean = "21.03";
    bucket.max = "21.10";
    bucket.count = 3600;
    series.points.push_back(bucket);
  }
  EXPECT_EQ(Lines(series, HistoryFormat::Influx),
            (std::vector<std::string>{
                "temperature,sensor=hall\\ room min=20.95,mean=21.03,max=21.1,count=3600i 1798185600000000000",
                "temperature,sensor=hall\\ room min=20.95,mean=21.03,max=21.1,count=3600i 1798189200000000000"}));
  // Element 0 is the header line. The last two columns belong to gaps and stay empty for a bucket.
  EXPECT_EQ(Lines(series, HistoryFormat::Csv)[1], "2026-12-25T08:00:00.000Z,20.95,21.03,21.10,3600,,");
}

}  // namespace
}  // namespace cfg::history
