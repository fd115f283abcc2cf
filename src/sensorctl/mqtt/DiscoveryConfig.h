#pragma once

#include <string>

#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttTopics.h"

namespace cfg::mqtt {

// Home Assistant's device-based discovery config of the sensor, for
// topics.discovery: the device (`dev`), what publishes it (`o`), its
// availability, and three components (`cmps`): the temperature in degrees
// Celsius (its unique_id as when it had a config of its own, so that its
// history carries over), the time of the last reading, and the module's
// port as a connectivity sensor, on while the port is open. The ids stay
// the same for the same name.
std::string DeviceConfigJson(const MqttOptions& options, const MqttTopics& topics);

// What Home Assistant takes on a config topic as "this entity moves to a
// device config": published retained on topics.entityDiscovery before the
// device config, and cleared after it.
inline constexpr const char* MigrateDiscoveryPayload = "{\"migrate_discovery\":true}";

}  // namespace cfg::mqtt
