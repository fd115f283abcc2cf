#pragma once

#include <string>

namespace cfg::core {

// The sensor's name is the monitor's, not one output's: MQTT's topics and
// Home Assistant's ids, the metrics' label and the InfluxDB tag all take it.
inline constexpr const char* DefaultSensorName = "sensor";

// Why --name cannot label the readings in a data system (a Prometheus
// label, an InfluxDB tag), or empty when it can: an empty label is no label
// there, a control character breaks a line of either format, and a tag
// value's last backslash would escape the space after it.
inline std::string SensorNameProblem(const std::string& name) {
  if (name.empty()) return "--name must not be empty";
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "--name must not hold control characters";
  }
  if (name.back() == '\\') return "--name must not end with a backslash";
  return {};
}

}  // namespace cfg::core
