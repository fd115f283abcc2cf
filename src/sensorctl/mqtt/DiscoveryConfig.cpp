#include "sensorctl/mqtt/DiscoveryConfig.h"

#include <nlohmann/json.hpp>

#include "sensorctl/formats/JsonText.h"
#include "version/ProjectVersion.h"

namespace cfg::mqtt {
namespace {

using nlohmann::ordered_json;

ordered_json Temperature(const MqttOptions& options, const MqttTopics& topics) {
  ordered_json c;
  c["p"] = "sensor";
  c["name"] = "Temperature";
  c["unique_id"] = topics.deviceId + "_temperature";
  c["default_entity_id"] = "sensor." + topics.entityBase + "_temperature";
  c["device_class"] = "temperature";
  c["state_class"] = "measurement";
  c["unit_of_measurement"] = "°C";
  c["suggested_display_precision"] = 2;
  c["state_topic"] = topics.readings;
  // A report that did not parse has "temperature": null, which Home
  // Assistant renders as None and shows as unknown.
  c["value_template"] = "{{ value_json.temperature }}";
  c["json_attributes_topic"] = topics.readings;
  c["json_attributes_template"] = "{{ {'time': value_json.time, 'raw': value_json.raw} | tojson }}";
  // A sensor that stops sending shows as unavailable instead of its last value.
  if (options.expireAfterSeconds > 0) c["expire_after"] = options.expireAfterSeconds;
  return c;
}

ordered_json LastReading(const MqttTopics& topics) {
  ordered_json c;
  c["p"] = "sensor";
  c["name"] = "Last reading";
  c["unique_id"] = topics.deviceId + "_last_reading";
  c["default_entity_id"] = "sensor." + topics.entityBase + "_last_reading";
  c["device_class"] = "timestamp";
  c["entity_category"] = "diagnostic";
  c["state_topic"] = topics.readings;
  c["value_template"] = "{{ value_json.time }}";  // ISO 8601 with its offset, as Home Assistant wants it
  return c;
}

// The availability topic says "online" exactly while the port is open and
// the gateway connected, and its last will says "offline": the port's
// state, shown as on and off. Its own availability is none, or it would be
// unavailable just when it has something to say.
ordered_json Port(const MqttTopics& topics) {
  ordered_json c;
  c["p"] = "binary_sensor";
  c["name"] = "Port";
  c["unique_id"] = topics.deviceId + "_port";
  c["default_entity_id"] = "binary_sensor." + topics.entityBase + "_port";
  c["device_class"] = "connectivity";
  c["entity_category"] = "diagnostic";
  c["state_topic"] = topics.availability;
  c["payload_on"] = OnlinePayload;
  c["payload_off"] = OfflinePayload;
  c["availability"] = ordered_json::array();
  return c;
}

}  // namespace

std::string DeviceConfigJson(const MqttOptions& options, const MqttTopics& topics) {
  ordered_json config;
  config["dev"] = {
      {"identifiers", {topics.deviceId}},
      {"name", options.name},
      {"model", "nRF24L01+ wireless temperature sensor"},
      {"sw_version", PROJECT_VERSION_TEXT},
  };
  // What publishes the config, as Home Assistant asks of every publisher;
  // a support address only when the build was given one that exists.
  config["o"] = {{"name", "sensorctl"}, {"sw_version", PROJECT_VERSION_TEXT}};
  if (std::string(SENSORCTL_SUPPORT_URL).size() > 0) config["o"]["support_url"] = SENSORCTL_SUPPORT_URL;
  config["availability"] = ordered_json::array(
      {{{"topic", topics.availability}, {"payload_available", OnlinePayload}, {"payload_not_available", OfflinePayload}}});
  config["cmps"] = {
      {"temperature", Temperature(options, topics)},
      {"last_reading", LastReading(topics)},
      {"port", Port(topics)},
  };
  config["qos"] = 1;
  return formats::JsonText(config);
}

}  // namespace cfg::mqtt
