#include "sensorctl/mqtt/OpenMqttSink.h"

#include <optional>
#include <string>
#include <utility>

#include "sensorctl/mqtt/ClientIdentity.h"
#include "sensorctl/mqtt/MosquittoSink.h"
#include "sensorctl/mqtt/MqttPassword.h"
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

// The options' own failure, as --mqtt's: the broker cannot be used.
core::Outcome Unusable(core::Outcome failure) {
  failure.code = core::BrokerUnavailable;
  return failure;
}

core::Expected<CheckedOptions> Checked(MqttOptions options) {
  auto endpoint = ParseMqttUrl(options.url);
  if (!endpoint) return Unusable(endpoint.Failure());
  if (!options.cafile.empty() && !endpoint->tls)
    return core::Outcome::Failure(core::BrokerUnavailable,
                                  "--mqtt-cafile is for an mqtts:// broker, and --mqtt is " + options.url);
  if (core::Outcome identity = CheckClientIdentity(options, endpoint->tls); !identity.Ok())
    return Unusable(std::move(identity));
  if (!options.user.empty()) endpoint->user = options.user;
  if (options.queueBound < 1) return core::Outcome::Failure(core::BrokerUnavailable, "--mqtt-queue must be at least 1");
  auto topics = MakeMqttTopics(options);
  if (!topics) return Unusable(topics.Failure());
  auto password = ReadMqttPassword(options, endpoint->user);
  if (!password) return Unusable(password.Failure());
  return CheckedOptions{std::move(options), endpoint.Take(), topics.Take(), password.Take()};
}

}  // namespace

core::Outcome CheckMqttOptions(const MqttOptions& options) {
  const core::Expected<CheckedOptions> checked = Checked(options);
  return checked ? core::Outcome{} : checked.Failure();
}

core::Expected<std::unique_ptr<BrokerSink>> OpenMqttSink(const MqttOptions& options) {
  auto checked = Checked(options);
  if (!checked) return checked.Failure();
  auto sink = std::make_unique<MosquittoSink>(checked->options, checked->endpoint, checked->topics);
  if (core::Outcome started = sink->Start(checked->password); !started.Ok()) return started;
  return std::unique_ptr<BrokerSink>(std::move(sink));
}

}  // namespace cfg::mqtt
