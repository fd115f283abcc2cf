#include "sensorctl/mqtt/ReadingJson.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace cfg::cli {

std::string ReadingJson(const Reading& reading) {
  nlohmann::ordered_json json;
  json["time"] = reading.time;
  if (reading.temperature && std::isfinite(*reading.temperature)) {
    json["temperature"] = *reading.temperature;
  } else {
    json["temperature"] = nullptr;
  }
  json["raw"] = reading.raw;
  // A stray byte in a report must not cost the reading.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cfg::cli
