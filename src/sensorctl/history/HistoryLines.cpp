#include "sensorctl/history/HistoryLines.h"

#include <chrono>

#include "sensorctl/formats/CsvField.h"
#include "sensorctl/formats/DecimalValue.h"
#include "sensorctl/formats/InfluxLine.h"
#include "sensorctl/formats/ReadingJson.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::history {

namespace {

std::string Stamp(std::int64_t ms, bool utc) {
  return formats::IsoTimestamp(std::chrono::system_clock::time_point(std::chrono::milliseconds(ms)), utc);
}

// The decimal as data systems take a number ("21.50" is 21.5), never through a double's digits.
std::string Plain(const std::string& decimal) {
  return formats::DecimalValue(Temperature{0, decimal}).value_or(std::string());
}

nlohmann::ordered_json Number(const std::string& decimal) {
  const std::string plain = Plain(decimal);
  if (plain.empty()) return nullptr;
  return nlohmann::ordered_json::parse(plain, nullptr, false);
}

// Line protocol's nanoseconds of a point.
std::string Nanoseconds(std::int64_t ms) { return std::to_string(ms) + "000000"; }

// `seriesKey` the line protocol's measurement and tag and a space, for Influx alone.
void Point(const HistorySeries& series, const HistoryPoint& point, HistoryFormat format, bool utc,
           const std::string& seriesKey, const std::function<void(const std::string&)>& line) {
  const std::string time = Stamp(point.timeMs, utc);
  if (series.buckets) {
    const std::string count = std::to_string(point.count);
    switch (format) {
      case HistoryFormat::Text:
        return line(time + "  min " + point.min + "  mean " + point.mean + "  max " + point.max + "  count " + count);
      case HistoryFormat::Csv:
        return line(time + "," + point.min + "," + point.mean + "," + point.max + "," + count + ",,");
      case HistoryFormat::Json:
        return line(formats::JsonLine({{"time", time},
                              {"min", Number(point.min)},
                              {"mean", Number(point.mean)},
                              {"max", Number(point.max)},
                              {"count", point.count}}));
      case HistoryFormat::Influx:
        return line(seriesKey + "min=" + Plain(point.min) + ",mean=" + Plain(point.mean) + ",max=" +
                    Plain(point.max) + ",count=" + count + "i " + Nanoseconds(point.timeMs));
    }
  }
  const bool number = !point.value.empty();
  switch (format) {
    case HistoryFormat::Text:
      return line(time + "  " + (number ? point.value + " C" : "no number  \"" + point.raw + "\""));
    case HistoryFormat::Csv:
      return line(time + "," + formats::CsvField(point.value) + "," + formats::CsvField(point.raw) + ",,");
    case HistoryFormat::Json:
      return line(formats::JsonLine({{"time", time},
                            {"temperature", Number(point.value)},
                            {"raw", number ? nlohmann::ordered_json() : nlohmann::ordered_json(point.raw)}}));
    case HistoryFormat::Influx:
      return line(seriesKey + (number ? "value=" + Plain(point.value) : "raw=" + formats::InfluxString(point.raw)) +
                  " " + Nanoseconds(point.timeMs));
  }
}

void Gap(const HistorySeries& series, const HistoryGap& gap, HistoryFormat format, bool utc,
         const std::function<void(const std::string&)>& line) {
  const std::string from = Stamp(gap.fromMs, utc), until = Stamp(gap.untilMs, utc);
  switch (format) {
    case HistoryFormat::Text: return line(from + "  gap until " + until + " (" + gap.why + ")");
    case HistoryFormat::Csv: return line(from + (series.buckets ? ",,,," : ",,") + "," + gap.why + "," + until);
    case HistoryFormat::Json: return line(formats::JsonLine({{"time", from}, {"gap", gap.why}, {"until", until}}));
    case HistoryFormat::Influx: return;
  }
}

}  // namespace

void WriteHistoryLines(const HistorySeries& series, HistoryFormat format, bool utc, const std::string& sensor,
                       const std::function<void(const std::string& line)>& line) {
  if (format == HistoryFormat::Csv)
    line(series.buckets ? "time,min,mean,max,count,gap,gap_until" : "time,temperature,raw,gap,gap_until");
  // The same for every point: made once.
  const std::string seriesKey =
      format == HistoryFormat::Influx
          ? formats::InfluxMeasurement("temperature") + ",sensor=" + formats::InfluxKey(sensor) + " "
          : std::string();
  auto gap = series.gaps.begin();
  for (const HistoryPoint& point : series.points) {
    // A gap that begins at a reading comes after it: that reading was the last before it.
    for (; gap != series.gaps.end() && gap->fromMs < point.timeMs; ++gap) Gap(series, *gap, format, utc, line);
    Point(series, point, format, utc, seriesKey, line);
  }
  for (; gap != series.gaps.end(); ++gap) Gap(series, *gap, format, utc, line);
}

}  // namespace cfg::history
