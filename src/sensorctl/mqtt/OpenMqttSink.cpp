#include <memory>

#include "sensorctl/mqtt/MosquittoSink.h"
#include "sensorctl/mqtt/MqttPassword.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttTopics.h"
#include "sensorctl/mqtt/MqttUrl.h"

namespace cfg::cli {

std::unique_ptr<BrokerSink> OpenMqttSink(const MqttOptions& options, std::string& error) {
  auto endpoint = ParseMqttUrl(options.url, error);
  if (!endpoint) return nullptr;
  if (!options.cafile.empty() && !endpoint->tls) {
    error = "--mqtt-cafile is for an mqtts:// broker, and --mqtt is " + options.url;
    return nullptr;
  }
  if (!options.user.empty()) endpoint->user = options.user;
  if (options.queueBound < 1) {
    error = "--mqtt-queue must be at least 1";
    return nullptr;
  }
  auto topics = MakeMqttTopics(options, error);
  if (!topics) return nullptr;
  std::optional<std::string> password;
  if (!ReadMqttPassword(options, endpoint->user, password, error)) return nullptr;

  auto sink = std::make_unique<MosquittoSink>(options, *endpoint, *topics);
  if (!sink->Start(password, error)) return nullptr;
  return sink;
}

}  // namespace cfg::cli
