#pragma once

#include "sensorctl/mqtt/MqttOptions.h"

namespace CLI {
class App;
}

namespace cfg::mqtt {

// Adds the MQTT options to `monitor`. A password given on the command line
// (--mqtt-password, or mqtt://user:password@host) is refused while parsing
// with a CLI::ParseError whose exit code is 2.
void AddMqttOptions(CLI::App& monitor, MqttOptions& options);

}  // namespace cfg::mqtt
