#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/readings/SensorName.h"

namespace cfg::cli {
namespace {

// The Windows build: the options are the same, --mqtt is understood, and
// opening the sink says plainly that it is not there.
TEST(Unavailable, MqttIsUnderstoodButRefusedPlainly) {
  CLI::App monitor{"monitor"};
  MqttOptions options;
  AddSensorNameOption(monitor, options.name);
  AddMqttOptions(monitor, options);
  const char* argv[] = {"monitor", "--mqtt", "mqtt://127.0.0.1:1883", "--name", "lab"};
  ASSERT_NO_THROW(monitor.parse(5, const_cast<char**>(argv)));
  EXPECT_EQ(options.url, "mqtt://127.0.0.1:1883");

  std::string error;
  EXPECT_EQ(OpenMqttSink(options, error), nullptr);
  EXPECT_EQ(error, "--mqtt is not available in this build of sensorctl");
}

}  // namespace
}  // namespace cfg::cli
