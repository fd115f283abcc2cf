#pragma once

#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"

namespace cfg::cli {

// One temperature report as sensorctl passes it on: to standard output, to
// a file, to MQTT. A report that does not parse keeps its raw text and has
// no number; it is never dropped.
struct Reading {
  std::string time;                    // ISO 8601 with the UTC offset (or "Z" with --utc)
  std::optional<Temperature> temperature;  // degrees Celsius, when the text parses
  std::string raw;                     // the report's text, converted from Windows-1251 to UTF-8
};

}  // namespace cfg::cli
