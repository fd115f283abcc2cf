#include "sensorctl/formats/ReadingJson.h"

#include <charconv>
#include <cmath>

#include "sensorctl/formats/JsonText.h"
#include "sensorctl/formats/Timestamp.h"

// Every text of the tool is UTF-8, its literals too: only the window's
// targets compile theirs into Windows-1251.
static_assert(sizeof("°") == 3, "the tool's literals must be compiled as UTF-8");

namespace cfg::formats {

nlohmann::ordered_json NumberOrNull(const std::optional<Temperature>& value) {
  if (value && std::isfinite(value->celsius)) return nlohmann::ordered_json(value->celsius);
  return nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json WholeNumberOrNull(const std::string& text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return nlohmann::ordered_json(nullptr);
  return nlohmann::ordered_json(value);
}

core::Fields ReadingFields(const core::Reading& reading, bool utc) {
  return {{"time", IsoTimestamp(reading.time, utc)},
          {"temperature", NumberOrNull(reading.temperature)},
          {"raw", reading.raw}};
}

std::string JsonLine(const core::Fields& fields) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (const auto& [name, value] : fields) object[name] = value;
  return JsonText(object);
}

std::string ReadingJson(const core::Reading& reading, bool utc) { return JsonLine(ReadingFields(reading, utc)); }

}  // namespace cfg::formats
