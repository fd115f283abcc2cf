#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol/TemperatureValue.h"
#include "sensorctl/cli/LineOutput.h"
#include "sensorctl/formats/ReadingJson.h"

namespace cfg::cli {

enum class Format { Text, Json, Csv, Influx };  // Influx: monitor's readings only

// Writes records to an output, one line each, handed over at once so that a
// killed program loses nothing it has written: the text line as given, one
// JSON object a line, or CSV with a header line before the first record;
// InfluxDB line protocol is a text line too, the one its caller made.
class RecordWriter {
 public:
  RecordWriter(LineOutput& out, Format format, bool headerWritten = false)
      : out_(out), format_(format), headerWritten_(headerWritten) {}

  // False when the output refused the line (out says why).
  bool Write(const core::Fields& fields, const std::string& text);
  // The output opened again: a CSV header goes before the next record
  // unless it is there already.
  void Reopened(bool headerWritten) { headerWritten_ = headerWritten; }
  // The record as it is written, without its last line end (with the CSV
  // header before the first record).
  std::string Line(const core::Fields& fields, const std::string& text);

 private:
  LineOutput& out_;
  Format format_;
  bool headerWritten_;
};

// A record as one line, without its line end: a JSON object, or CSV fields
// (quoted where they hold a comma, a quote or a line end). Not for Text.
std::string RecordText(const core::Fields& fields, Format format);
// The CSV header line of such records, without its line end.
std::string CsvHeader(const core::Fields& fields);

// A value as text: strings as they are, null as nothing, numbers as in JSON.
std::string PlainValue(const nlohmann::ordered_json& value);

// A temperature in text: the sensor's decimal with its own digits and the
// unit ("21.00 C"), or `none` when there is no number.
std::string TemperatureText(const std::optional<Temperature>& value, const std::string& none);

}  // namespace cfg::cli
