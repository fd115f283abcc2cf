#include "sensorctl/http/PrometheusExposition.h"

#include <cstdio>
#include <string>

namespace cfg::http {

namespace {

struct Family {
  std::string& out;
  const std::string& labels;

  void Add(const char* name, const char* type, const char* help, const std::string& value) {
    out += std::string("# HELP ") + name + " " + help + "\n";
    out += std::string("# TYPE ") + name + " " + type + "\n";
    out += std::string(name) + labels + " " + value + "\n";
  }
};

// Milliseconds since the epoch as seconds with their three decimals, exactly.
std::string SecondsText(std::int64_t millis) {
  const bool negative = millis < 0;
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(millis) : static_cast<std::uint64_t>(millis);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03u", static_cast<unsigned>(magnitude % 1000));
  return (negative ? "-" : "") + std::to_string(magnitude / 1000) + fraction;
}

}  // namespace

std::string PrometheusLabelValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '"') out += "\\\"";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string PrometheusExposition(const MetricsSnapshot& s) {
  std::string out;
  const std::string labels = "{sensor=\"" + PrometheusLabelValue(s.sensor) + "\"}";
  Family family{out, labels};
  if (s.temperature)
    family.Add("sensorctl_temperature_celsius", "gauge", "The last temperature the sensor reported, in degrees Celsius.",
               *s.temperature);
  if (s.lastReadingMs)
    family.Add("sensorctl_last_reading_timestamp_seconds", "gauge",
               "When the last report arrived, with a number or not (Unix time).", SecondsText(*s.lastReadingMs));
  family.Add("sensorctl_readings_total", "counter", "Temperature reports received.", std::to_string(s.readings));
  family.Add("sensorctl_reports_without_number_total", "counter",
             "Temperature reports whose text holds no number.", std::to_string(s.withoutNumber));
  family.Add("sensorctl_port_open", "gauge", "Whether the radio module's serial port is open (1) or not (0).",
             s.portOpen ? "1" : "0");
  if (s.mqtt) {
    family.Add("sensorctl_mqtt_connected", "gauge", "Whether the MQTT broker is connected (1) or not (0).",
               s.brokerConnected ? "1" : "0");
    family.Add("sensorctl_mqtt_dropped_readings_total", "counter",
               "Readings dropped from the queue for the MQTT broker (its bound).", std::to_string(s.brokerDropped));
  }
  // As exporters name what built them: a constant 1 with the version as a
  // label, to join onto the other series.
  Family{out, "{version=\"" + PrometheusLabelValue(s.version) + "\"}"}.Add(
      "sensorctl_build_info", "gauge", "The version of sensorctl that serves these metrics (always 1).", "1");
  return out;
}

}  // namespace cfg::http
