#include "sensorctl/mqtt/MqttTopics.h"

#include <cstdint>
#include <utility>

#include "sensorctl/mqtt/HomeAssistantIds.h"

namespace cfg::mqtt {
namespace {

bool HasControlCharacter(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

bool Publishable(const std::string& topic) {
  return !topic.empty() && topic.size() <= 65535 && topic.find_first_of("+#") == std::string::npos &&
         !HasControlCharacter(topic);
}

// Well-formed UTF-8: MQTT topics are UTF-8, and a broker drops the
// connection of a client that publishes to a topic that is not.
bool IsUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t more = 0;
    if (lead >= 0xC2 && lead <= 0xDF) more = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) more = 2;
    else if (lead >= 0xF0 && lead <= 0xF4) more = 3;
    else if (lead >= 0x80) return false;  // a continuation byte first, or a lead that never is
    if (text.size() - at <= more) return false;  // cut
    std::uint32_t code = lead & (0x7Fu >> more);
    for (std::size_t i = 1; i <= more; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    // Overlong forms, UTF-16 surrogates and beyond U+10FFFF are not UTF-8.
    if ((more == 2 && code < 0x800) || (more == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
        (code >= 0xD800 && code <= 0xDFFF))
      return false;
    at += more + 1;
  }
  return true;
}

// --name and --topic as topics take them; the readings' topic in `topics`.
core::Outcome CheckReadingsTopic(const MqttOptions& options, MqttTopics& topics) {
  if (!IsUtf8(options.name)) return core::UsageFailure("--name: not valid UTF-8 (names and topics are UTF-8 text)");
  if (!IsUtf8(options.topic)) return core::UsageFailure("--topic: not valid UTF-8 (topics are UTF-8 text)");
  if (!Publishable(options.name) || options.name.find('/') != std::string::npos)
    return core::UsageFailure("--name \"" + options.name +
                              "\": a name must be non-empty, without '/', '+', '#' or control characters");
  topics.readings = options.topic.empty() ? "sensorctl/" + options.name + "/temperature" : options.topic;
  if (!Publishable(topics.readings))
    return core::UsageFailure("--topic \"" + options.topic +
                              "\": a topic must be non-empty, without '+', '#' or control characters");
  // Topics that begin with '$' are the broker's own ($SYS/...): what a
  // client publishes there the broker drops, and no subscriber of '#' sees.
  if (topics.readings.front() == '$')
    return core::UsageFailure(
        "--topic \"" + options.topic +
        "\": a topic that begins with '$' is the broker's own, which drops what clients publish there");
  return {};
}

// --ha-discovery-prefix without the slashes it ends with.
core::Expected<std::string> DiscoveryPrefix(const MqttOptions& options) {
  // "homeassistant/" means the prefix homeassistant: its topics are
  // PREFIX/sensor/..., never PREFIX//sensor/..., which Home Assistant would not read.
  std::string prefix = options.discoveryPrefix;
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (!Publishable(prefix) || !IsUtf8(prefix) || prefix.front() == '$')
    return core::UsageFailure(
        "--ha-discovery-prefix \"" + options.discoveryPrefix +
        "\": a prefix must be non-empty, valid UTF-8, without '+', '#', control characters or a '$' "
        "first");
  return prefix;
}

}  // namespace

core::Expected<MqttTopics> MakeMqttTopics(const MqttOptions& options) {
  MqttTopics topics;
  if (core::Outcome readings = CheckReadingsTopic(options, topics); !readings.Ok()) return readings;
  topics.availability = "sensorctl/" + options.name + "/availability";
  const core::Expected<std::string> prefix = DiscoveryPrefix(options);
  if (!prefix) return prefix.Failure();
  topics.haStatus = *prefix + "/status";
  topics.deviceId = "sensorctl_" + NameId(options.name);
  topics.entityBase = "sensorctl_" + EntityObjectId(options.name);
  topics.discovery = *prefix + "/device/" + topics.deviceId + "/config";
  topics.entityDiscovery = *prefix + "/sensor/" + topics.deviceId + "/temperature/config";
  return topics;
}

}  // namespace cfg::mqtt
