#include "sensorctl/cli/OutputFormat.h"

#include "sensorctl/formats/CsvField.h"

namespace cfg::cli {

std::string PlainValue(const nlohmann::ordered_json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

std::string TemperatureText(const std::optional<Temperature>& value, const std::string& none) {
  return value ? value->decimal + " C" : none;
}

std::string CsvHeader(const core::Fields& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i].first;
  return line;
}

std::string RecordText(const core::Fields& fields, Format format) {
  if (format == Format::Json) return formats::JsonLine(fields);
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i)
    line += (i ? "," : "") + formats::CsvField(PlainValue(fields[i].second));
  return line;
}

bool RecordWriter::Write(const core::Fields& fields, const std::string& text) {
  return out_.Write(Line(fields, text));
}

std::string RecordWriter::Line(const core::Fields& fields, const std::string& text) {
  std::string line;
  if (format_ == Format::Text || format_ == Format::Influx) {
    line = text;  // InfluxDB line protocol is a text line too, the one its caller made
  } else {
    if (format_ == Format::Csv && !headerWritten_) {
      line = CsvHeader(fields) + "\n";
      headerWritten_ = true;
    }
    line += RecordText(fields, format_);
  }
  return line;
}

}  // namespace cfg::cli
