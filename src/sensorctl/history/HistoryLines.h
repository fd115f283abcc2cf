#pragma once

#include <functional>
#include <string>

#include "sensorctl/history/HistoryQuery.h"

namespace cfg::history {

enum class HistoryFormat { Text, Csv, Json, Influx };

// A series as lines, oldest first, each handed to `line` without its line
// end; the gaps in their places among the points:
// - text: "TIME  21.18 C", "TIME  no number  "raw text"", buckets
//   "TIME  min 20.95  mean 21.03  max 21.10  count 3600", a gap
//   "TIME  gap until TIME (port-away)";
// - csv: a header, then time,temperature,raw (readings) or
//   time,min,mean,max,count (buckets), then gap,gap_until: a gap's row has
//   its numbers empty, so a spreadsheet's line breaks there;
// - json: one object a line, {"time":...,"temperature":21.18,"raw":null},
//   {"time":...,"min":...,"mean":...,"max":...,"count":N} or
//   {"time":...,"gap":"port-away","until":...};
// - influx: line protocol, "temperature,sensor=NAME value=21.18 NS" or
//   "... min=20.95,mean=21.03,max=21.1,count=3600i NS"; gaps are where
//   there are no points.
// Times are ISO 8601 in local time with its offset, or UTC ("Z").
void WriteHistoryLines(const HistorySeries& series, HistoryFormat format, bool utc, const std::string& sensor,
                       const std::function<void(const std::string& line)>& line);

}  // namespace cfg::history
