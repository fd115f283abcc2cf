#pragma once

#include <optional>
#include <string>

#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::cli {

// The topics one sensor publishes to, all built from --name unless --topic
// says otherwise for the readings.
struct MqttTopics {
  std::string readings;      // sensorctl/<name>/temperature, or --topic
  std::string availability;  // sensorctl/<name>/availability: "online", or "offline" (also the last will)
  std::string discovery;     // <prefix>/sensor/sensorctl_<id>/temperature/config
  std::string deviceId;      // sensorctl_<id>: NameId (HomeAssistantIds.h)
  std::string entityId;      // sensor.sensorctl_<entity>_temperature: EntityObjectId
  std::string haStatus;      // <prefix>/status: Home Assistant says "online" there when it (re)starts
};

inline constexpr const char* OnlinePayload = "online";
inline constexpr const char* OfflinePayload = "offline";

// The topics, or nothing with `error` set for a name or topic that cannot
// be published to (not UTF-8, empty, or with '+', '#' or a control
// character; a name with '/'; a discovery prefix likewise).
std::optional<MqttTopics> MakeMqttTopics(const MqttOptions& options, std::string& error);

// The Home Assistant discovery config of the sensor: a temperature sensor
// in degrees Celsius read from the readings' JSON, available while
// sensorctl is connected, with ids that stay the same for the same name.
std::string DiscoveryConfigJson(const MqttOptions& options, const MqttTopics& topics);

}  // namespace cfg::cli
