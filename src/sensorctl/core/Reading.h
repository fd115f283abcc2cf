#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"

namespace cfg::cli {

// One temperature report as sensorctl passes it on: to standard output, to
// a file, to MQTT. A report that does not parse keeps its raw text and has
// no number; it is never dropped. Its time stays a time: each output writes
// it as it needs (an ISO stamp, Unix seconds or nanoseconds).
struct Reading {
  std::chrono::system_clock::time_point time;  // when the report arrived
  std::optional<Temperature> temperature;      // degrees Celsius, when the text parses
  std::string raw;                             // the report's text, converted from Windows-1251 to UTF-8
  bool utc = false;  // stamps in UTC ("Z", --utc) rather than local time with its offset
};

}  // namespace cfg::cli
