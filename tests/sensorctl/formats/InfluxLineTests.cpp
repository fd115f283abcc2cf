// monitor --format influx: every reading is one line of InfluxDB line
// protocol that a parser following the protocol's escaping rules (the small
// one below, written from those rules alone) reads back to the sensor's
// name, the decimal it wrote, the raw text and the reading's instant.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "sensorctl/line/ReadingOfReport.h"
#include "sensorctl/formats/DecimalValue.h"
#include "sensorctl/formats/InfluxLine.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::formats {
namespace {

struct Point {
  std::string measurement;
  std::map<std::string, std::string> tags;
  std::map<std::string, std::string> stringFields;
  std::map<std::string, std::string> numberFields;  // as written
  std::string timestamp;
};

// Line protocol by its rules: measurement (\, and \  escaped), tags and
// field keys (\, \= and \  escaped), string field values in double quotes
// (\" and \\ escaped), then the time stamp. Nothing after it; no line break
// anywhere. Empty when the line breaks a rule.
class LineParser {
 public:
  explicit LineParser(std::string line) : line_(std::move(line)) {}

  std::optional<Point> Parse() {
    if (line_.find_first_of("\r\n") != std::string::npos) return std::nullopt;
    Point point;
    if (!Name(",", point.measurement) || point.measurement.empty()) return std::nullopt;
    while (Peek() == ',') {
      ++at_;
      std::string key, value;
      if (!Name("=", key) || Next() != '=' || !Name(", ", value) || key.empty() || value.empty())
        return std::nullopt;
      point.tags[key] = value;
    }
    if (Next() != ' ') return std::nullopt;
    do {
      std::string key;
      if (!Name("=", key) || key.empty() || Next() != '=') return std::nullopt;
      if (Peek() == '"') {
        std::string value;
        if (!QuotedString(value)) return std::nullopt;
        point.stringFields[key] = value;
      } else {
        const std::size_t start = at_;
        while (at_ < line_.size() && line_[at_] != ',' && line_[at_] != ' ') ++at_;
        if (at_ == start) return std::nullopt;
        point.numberFields[key] = line_.substr(start, at_ - start);
      }
    } while (Peek() == ',' && ++at_);
    if (Peek() == ' ') {
      ++at_;
      point.timestamp = line_.substr(at_);
      if (point.timestamp.empty() || point.timestamp.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
      at_ = line_.size();
    }
    if (at_ != line_.size()) return std::nullopt;
    return point;
  }

 private:
  char Peek() const { return at_ < line_.size() ? line_[at_] : '\0'; }
  char Next() { return at_ < line_.size() ? line_[at_++] : '\0'; }

  // Up to an unescaped space, comma or one of `also`; `\` before a comma,
  // an equals sign or a space stands for it.
  bool Name(const std::string& also, std::string& out) {
    const std::string ends = " ," + also;
    while (at_ < line_.size() && ends.find(line_[at_]) == std::string::npos) {
      if (line_[at_] == '\\' && at_ + 1 < line_.size() && std::string(",= ").find(line_[at_ + 1]) != std::string::npos)
        ++at_;
      out += line_[at_++];
    }
    return true;
  }

  bool QuotedString(std::string& out) {
    ++at_;  // the opening quote
    while (at_ < line_.size() && line_[at_] != '"') {
      if (line_[at_] == '\\') {
        if (at_ + 1 >= line_.size()) return false;
        const char escaped = line_[at_ + 1];
        if (escaped != '"' && escaped != '\\') return false;  // we always escape a backslash
        at_ += 1;
      }
      out += line_[at_++];
    }
    return Next() == '"';
  }

  std::string line_;
  std::size_t at_ = 0;
};

std::chrono::system_clock::time_point At(long long unixMillis) {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(unixMillis));
}

const std::string LineFeedSymbol = "\xE2\x90\x8A", ReturnSymbol = "\xE2\x90\x8D";

struct ReportCase {
  const char* what;
  std::string text;                 // as the module sends it: Windows-1251
  std::optional<std::string> value;  // the decimal in the line
  std::string raw;                  // the raw field read back: UTF-8
};

TEST(InfluxLine, EveryReportIsOneLineThatReadsBackToWhatTheSensorWrote) {
  const ReportCase cases[] = {
      {"plain", "+21.50 C", "21.5", "+21.50 C"},
      {"a float's artefact", "+20.94 C", "20.94", "+20.94 C"},
      {"below zero", "-05.50 C", "-5.5", "-05.50 C"},
      {"minus zero", "-00.00 C", "0", "-00.00 C"},
      {"a comma for the point", "+21,25 C", "21.25", "+21,25 C"},
      {"the degree sign", "+21.00\xB0" "C", "21", "+21.00\xC2\xB0" "C"},
      {"spaces, commas and equals signs", "a b,c=d e", std::nullopt, "a b,c=d e"},
      {"double quotes", "say \"hi\" \"", std::nullopt, "say \"hi\" \""},
      {"backslashes, one last", "C:\\tmp\\ x\\", std::nullopt, "C:\\tmp\\ x\\"},
      {"a backslash before a quote", "\\\"", std::nullopt, "\\\""},
      {"Cyrillic", "\xC4\xE0\xF2\xF7\xE8\xEA", std::nullopt, "\xD0\x94\xD0\xB0\xD1\x82\xD1\x87\xD0\xB8\xD0\xBA"},
      {"a line feed and a carriage return", "+2\n1.5\r", std::nullopt, "+2" + LineFeedSymbol + "1.5" + ReturnSymbol},
      {"nothing at all", "", std::nullopt, ""},
  };
  const long long millis = 1766570400123;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      const core::Reading reading = line::ReadingOfReport(line::ReceivedResponse{{'T', c.text}, At(millis)});
      const std::string line = InfluxLine(reading, "lab");
      const auto point = LineParser(line).Parse();
      ASSERT_TRUE(point) << line;
      EXPECT_EQ(point->measurement, "temperature");
      EXPECT_EQ(point->tags, (std::map<std::string, std::string>{{"sensor", "lab"}}));
      EXPECT_EQ(point->stringFields, (std::map<std::string, std::string>{{"raw", c.raw}})) << line;
      if (c.value) {
        EXPECT_EQ(point->numberFields, (std::map<std::string, std::string>{{"value", *c.value}})) << line;
      } else {
        EXPECT_TRUE(point->numberFields.empty()) << line;  // raw alone: still a point
      }
      EXPECT_EQ(point->timestamp, "1766570400123000000");
    }
  }
}

TEST(InfluxLine, TheSensorsNameIsOneTagWhateverItHolds) {
  const std::string names[] = {"lab", "lab 2", "a,b", "x=y", "a, =b", "\"quoted\"", "back\\slash",
                               "\xD0\xBB\xD0\xB0\xD0\xB1"};
  for (const auto& name : names) {
    const core::Reading reading{At(1798104600125), Temperature{21.5, "21.50"}, "+21.50 C"};
    const std::string line = InfluxLine(reading, name);
    const auto point = LineParser(line).Parse();
    ASSERT_TRUE(point) << line;
    EXPECT_EQ(point->tags, (std::map<std::string, std::string>{{"sensor", name}})) << line;
    EXPECT_EQ(point->numberFields.at("value"), "21.5");
  }
}

TEST(InfluxLine, TheEscapesOfEachPlaceAreTheProtocols) {
  EXPECT_EQ(InfluxMeasurement("a b,c=d"), "a\\ b\\,c=d");
  EXPECT_EQ(InfluxKey("a b,c=d\"e"), "a\\ b\\,c\\=d\"e");
  EXPECT_EQ(InfluxString("a \"b\" \\c, d=e"), "\"a \\\"b\\\" \\\\c, d=e\"");
}

TEST(DecimalValue, IsTheSensorsDecimalWithoutTrailingZerosNeverADoublesDigits) {
  const struct {
    std::optional<Temperature> temperature;
    std::optional<std::string> text;
  } cases[] = {
      {Temperature{21.5, "21.50"}, "21.5"},
      {Temperature{20.939999999999998, "20.94"}, "20.94"},  // the decimal, whatever the double
      {Temperature{21, "21.00"}, "21"},
      {Temperature{-5, "-5"}, "-5"},
      {Temperature{100, "100"}, "100"},  // zeros of the whole part stay
      {Temperature{0.1, "0.10"}, "0.1"},
      {Temperature{0, "-0.00"}, "0"},
      {Temperature{-0.05, "-0.05"}, "-0.05"},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DecimalValue(c.temperature), c.text) << (c.temperature ? c.temperature->decimal : "none");
}

// The stamp a person reads, and the millisecond the metrics and the line
// protocol give, are of one instant, before 1970 too.
TEST(Timestamp, TheStampAndTheMillisecondAreOfOneInstant) {
  const struct {
    long long micros;
    const char* utc;
    long long millis;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z", 0},
      {1766570400123456, "2025-12-24T10:00:00.123Z", 1766570400123},
      {1782864000999999, "2026-07-01T00:00:00.999Z", 1782864000999},
      {-1, "1969-12-31T23:59:59.999Z", -1},
      {-1000, "1969-12-31T23:59:59.999Z", -1},
      {-1001, "1969-12-31T23:59:59.998Z", -2},
      {4102444800000000, "2100-01-01T00:00:00.000Z", 4102444800000},
  };
  for (const auto& c : cases) {
    const std::chrono::system_clock::time_point when{std::chrono::microseconds(c.micros)};
    EXPECT_EQ(IsoTimestamp(when, true), c.utc) << c.micros;
    EXPECT_EQ(UnixMillis(when), c.millis) << c.micros;
  }
}

// Local time: the offset is the zone's at that instant, daylight saving included.
TEST(Timestamp, LocalStampsCarryTheOffsetOfTheirInstant) {
  const char* const before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  EXPECT_EQ(IsoTimestamp(At(1798104600125), false), "2026-12-24T10:30:00.125+01:00");
  EXPECT_EQ(IsoTimestamp(At(1782864000000), false), "2026-07-01T02:00:00.000+02:00");
  setenv("TZ", "Asia/Kolkata", 1);
  tzset();
  EXPECT_EQ(IsoTimestamp(At(1798104600125), false), "2026-12-24T15:00:00.125+05:30");
  if (before) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace cfg::formats
