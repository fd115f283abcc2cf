#include "sensorctl/formats/InfluxLine.h"

#include "sensorctl/formats/DecimalValue.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::formats {

namespace {

std::string Escaped(const std::string& text, const char* special) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (std::string(special).find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

}  // namespace

std::string InfluxMeasurement(const std::string& name) { return Escaped(name, ", "); }

std::string InfluxKey(const std::string& text) { return Escaped(text, ",= "); }

std::string InfluxString(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') {
      out += "\u240A";  // SYMBOL FOR LINE FEED
    } else if (c == '\r') {
      out += "\u240D";  // SYMBOL FOR CARRIAGE RETURN
    } else {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out + "\"";
}

std::string InfluxLine(const core::Reading& reading, const std::string& sensor) {
  std::string line = InfluxMeasurement("temperature") + ",sensor=" + InfluxKey(sensor) + " ";
  if (const auto value = DecimalValue(reading.temperature)) line += "value=" + *value + ",";
  line += "raw=" + InfluxString(reading.raw);
  line += " " + std::to_string(UnixMillis(reading.time)) + "000000";
  return line;
}

}  // namespace cfg::formats
