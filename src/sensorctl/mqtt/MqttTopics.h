#pragma once

#include <string>

#include "sensorctl/core/Expected.h"
#include "sensorctl/mqtt/MqttOptions.h"

namespace cfg::mqtt {

// The topics one sensor publishes to, all built from --name unless --topic
// says otherwise for the readings.
struct MqttTopics {
  std::string readings;      // sensorctl/<name>/temperature, or --topic
  std::string availability;  // sensorctl/<name>/availability: "online", or "offline" (also the last will)
  std::string discovery;     // <prefix>/device/sensorctl_<id>/config: the device with its entities
  // <prefix>/sensor/sensorctl_<id>/temperature/config: the temperature's
  // config of its own, as earlier versions published it; migrated from.
  std::string entityDiscovery;
  std::string deviceId;      // sensorctl_<id>: NameId (HomeAssistantIds.h)
  std::string entityBase;    // sensorctl_<entity>: EntityObjectId, the entity ids' common start
  std::string haStatus;      // <prefix>/status: Home Assistant says "online" there when it (re)starts
};

inline constexpr const char* OnlinePayload = "online";
inline constexpr const char* OfflinePayload = "offline";

// The topics, or a failure (WrongUsage) for a name or topic that cannot be
// published to (not UTF-8, empty, or with '+', '#' or a control character;
// a name with '/'; a discovery prefix likewise).
core::Expected<MqttTopics> MakeMqttTopics(const MqttOptions& options);

}  // namespace cfg::mqtt
