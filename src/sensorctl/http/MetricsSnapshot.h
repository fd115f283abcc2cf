#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cfg::http {

// What the metrics and the page say at one moment, its numbers as text where
// they came from the sensor (the decimal it wrote, never a double's digits).
struct MetricsSnapshot {
  std::string sensor;                          // --name: the `sensor` label
  std::string version;                         // sensorctl's, for sensorctl_build_info
  std::optional<std::string> temperature;      // the last number received, °C, as data systems take it
  std::string decimal;                         // the same as the sensor wrote it ("21.00"), for the page
  std::optional<std::int64_t> lastReadingMs;   // when the last report arrived, Unix milliseconds
  std::string lastRaw;                         // the last report's text, as UTF-8
  std::string port;                            // the port open or waited for
  std::string waitingFor;                      // why it is waited for; empty while open
  std::int64_t silenceAfterMs = 0;             // no reading for this long is silence; 0: not watched
  std::uint64_t readings = 0;                  // every report, with a number or not
  std::uint64_t withoutNumber = 0;
  bool portOpen = false;
  bool mqtt = false;                           // --mqtt given: the two below mean something
  bool brokerConnected = false;
  std::uint64_t brokerDropped = 0;
};

}  // namespace cfg::http
