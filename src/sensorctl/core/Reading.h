#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"

namespace cfg::core {

// One temperature report as sensorctl passes it on: to standard output, to
// a file, to MQTT. A report that does not parse keeps its raw text and has
// no number; it is never dropped. Its time stays an instant: each output writes
// it as it needs and as it is set to (an ISO stamp in UTC or local time, Unix
// seconds or nanoseconds).
struct Reading {
  std::chrono::system_clock::time_point time;  // when the report arrived
  std::optional<Temperature> temperature;      // degrees Celsius, when the text parses
  std::string raw;                             // the report's text, converted from Windows-1251 to UTF-8
};

}  // namespace cfg::core
