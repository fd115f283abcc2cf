#pragma once

#include <string>

#include "sensorctl/core/Outcome.h"

namespace cfg::core {

// The sensor's name is the monitor's, not one output's: MQTT's topics and
// Home Assistant's ids, the metrics' label and the InfluxDB tag all take it.
inline constexpr const char* DefaultSensorName = "sensor";

// Whether --name can label the readings in a data system (a Prometheus
// label, an InfluxDB tag); WrongUsage saying why not: an empty label is no
// label there, a control character breaks a line of either format, and a
// tag value's last backslash would escape the space after it.
inline Outcome CheckSensorName(const std::string& name) {
  if (name.empty()) return Outcome::Failure(WrongUsage, "--name must not be empty");
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return Outcome::Failure(WrongUsage, "--name must not hold control characters");
  }
  if (name.back() == '\\') return Outcome::Failure(WrongUsage, "--name must not end with a backslash");
  return {};
}

}  // namespace cfg::core
