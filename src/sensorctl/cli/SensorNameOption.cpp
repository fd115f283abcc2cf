#include "sensorctl/cli/SensorNameOption.h"

#include <CLI/CLI.hpp>

namespace cfg::cli {

void AddSensorNameOption(CLI::App& command, std::string& name) {
  command
      .add_option("--name", name,
                  "Name of this sensor: in the default MQTT topics and in Home Assistant, the "
                  "metrics' sensor label and the InfluxDB tag")
      ->type_name("NAME")
      ->capture_default_str();
}

}  // namespace cfg::cli
