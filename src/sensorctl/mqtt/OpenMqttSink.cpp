#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "sensorctl/mqtt/ClientIdentity.h"
#include "sensorctl/mqtt/MosquittoSink.h"
#include "sensorctl/mqtt/MqttPassword.h"
#include "sensorctl/mqtt/MqttOptions.h"
#include "sensorctl/mqtt/MqttTopics.h"
#include "sensorctl/mqtt/MqttUrl.h"

namespace cfg::mqtt {

namespace {

// Everything about the options that needs no network.
struct CheckedOptions {
  MqttOptions options;  // with the key where the service manager put it
  MqttEndpoint endpoint;
  MqttTopics topics;
  std::optional<std::string> password;
};

std::optional<CheckedOptions> Checked(MqttOptions options, std::string& error) {
  auto endpoint = ParseMqttUrl(options.url, error);
  if (!endpoint) return std::nullopt;
  if (!options.cafile.empty() && !endpoint->tls) {
    error = "--mqtt-cafile is for an mqtts:// broker, and --mqtt is " + options.url;
    return std::nullopt;
  }
  if (!CheckClientIdentity(options, endpoint->tls, error)) return std::nullopt;
  if (!options.user.empty()) endpoint->user = options.user;
  if (options.queueBound < 1) {
    error = "--mqtt-queue must be at least 1";
    return std::nullopt;
  }
  auto topics = MakeMqttTopics(options, error);
  if (!topics) return std::nullopt;
  std::optional<std::string> password;
  if (!ReadMqttPassword(options, endpoint->user, password, error)) return std::nullopt;
  return CheckedOptions{std::move(options), std::move(*endpoint), std::move(*topics), std::move(password)};
}

}  // namespace

bool CheckMqttOptions(const MqttOptions& options, std::string& error) {
  return Checked(options, error).has_value();
}

std::unique_ptr<BrokerSink> OpenMqttSink(const MqttOptions& options, std::string& error) {
  auto checked = Checked(options, error);
  if (!checked) return nullptr;
  auto sink = std::make_unique<MosquittoSink>(checked->options, checked->endpoint, checked->topics);
  if (!sink->Start(checked->password, error)) return nullptr;
  return sink;
}

}  // namespace cfg::mqtt
