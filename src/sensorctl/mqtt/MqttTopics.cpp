#include "sensorctl/mqtt/MqttTopics.h"

#include <nlohmann/json.hpp>

namespace cfg::cli {
namespace {

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool Publishable(const std::string& topic) {
  return !topic.empty() && topic.size() <= 65535 && topic.find_first_of("+#") == std::string::npos &&
         !HasControlCharacter(topic);
}

std::string IdFrom(const std::string& name) {
  std::string id;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-';
    id += plain ? c : '_';
  }
  return id;
}

}  // namespace

std::optional<MqttTopics> MakeMqttTopics(const MqttOptions& options, std::string& error) {
  if (!Publishable(options.name) || options.name.find('/') != std::string::npos) {
    error = "--name \"" + options.name +
            "\": a name must be non-empty, without '/', '+', '#' or control characters";
    return std::nullopt;
  }
  MqttTopics topics;
  const std::string base = "sensorctl/" + options.name + "/";
  topics.readings = options.topic.empty() ? base + "temperature" : options.topic;
  if (!Publishable(topics.readings)) {
    error = "--topic \"" + options.topic + "\": a topic must be non-empty, without '+', '#' or control characters";
    return std::nullopt;
  }
  topics.availability = base + "availability";
  if (!Publishable(options.discoveryPrefix)) {
    error = "--ha-discovery-prefix \"" + options.discoveryPrefix +
            "\": a prefix must be non-empty, without '+', '#' or control characters";
    return std::nullopt;
  }
  topics.haStatus = options.discoveryPrefix + "/status";
  topics.deviceId = "sensorctl_" + IdFrom(options.name);
  topics.discovery = options.discoveryPrefix + "/sensor/" + topics.deviceId + "/temperature/config";
  return topics;
}

std::string DiscoveryConfigJson(const MqttOptions& options, const MqttTopics& topics) {
  nlohmann::ordered_json config;
  config["name"] = "Temperature";
  config["unique_id"] = topics.deviceId + "_temperature";
  config["object_id"] = topics.deviceId + "_temperature";
  config["device_class"] = "temperature";
  config["state_class"] = "measurement";
  // Spelled as UTF-8 bytes: the build turns plain literals into Windows-1251.
  config["unit_of_measurement"] = u8"\u00B0C";
  config["state_topic"] = topics.readings;
  // A report that did not parse has "temperature": null, which Home
  // Assistant renders as None and shows as unknown.
  config["value_template"] = "{{ value_json.temperature }}";
  config["json_attributes_topic"] = topics.readings;
  config["json_attributes_template"] = "{{ {'time': value_json.time, 'raw': value_json.raw} | tojson }}";
  config["availability_topic"] = topics.availability;
  config["payload_available"] = OnlinePayload;
  config["payload_not_available"] = OfflinePayload;
  // A sensor that stops sending shows as unavailable instead of its last value.
  if (options.expireAfterSeconds > 0) config["expire_after"] = options.expireAfterSeconds;
  config["device"] = {
      {"identifiers", {topics.deviceId}},
      {"name", options.name},
      {"model", "nRF24L01+ wireless temperature sensor"},
  };
  return config.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace cfg::cli
