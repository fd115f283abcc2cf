#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cfg::cli {

// What the metrics endpoint says at one moment, its numbers as text where
// they came from the sensor (the decimal it wrote, never a double's digits).
struct MetricsSnapshot {
  std::string sensor;                          // --name: the `sensor` label
  std::optional<std::string> temperature;      // the last number received, °C
  std::optional<std::string> lastReadingTime;  // Unix seconds, to the millisecond
  std::uint64_t readings = 0;                  // every report, with a number or not
  std::uint64_t withoutNumber = 0;
  bool portOpen = false;
  bool mqtt = false;                           // --mqtt given: the two below mean something
  bool brokerConnected = false;
  std::uint64_t brokerDropped = 0;
};

// The Prometheus text exposition format (version 0.0.4) of the snapshot.
std::string PrometheusExposition(const MetricsSnapshot& snapshot);

// A label value between its double quotes: backslash, double quote and line
// feed escaped.
std::string PrometheusLabelValue(const std::string& text);

// The Content-Type of that format.
inline constexpr char PrometheusContentType[] = "text/plain; version=0.0.4; charset=utf-8";

}  // namespace cfg::cli
