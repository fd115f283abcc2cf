#include "sensorctl/mqtt/MqttOptions.h"

// The build without libmosquitto (the Windows one): --mqtt is still
// understood, so that the command line means the same everywhere, but it
// cannot be used.
namespace cfg::cli {

bool CheckMqttOptions(const MqttOptions&, std::string& error) {
  error = "--mqtt is not available in this build of sensorctl";
  return false;
}

std::unique_ptr<BrokerSink> OpenMqttSink(const MqttOptions&, std::string& error) {
  error = "--mqtt is not available in this build of sensorctl";
  return nullptr;
}

}  // namespace cfg::cli
