#pragma once

#include <optional>
#include <string>

namespace cfg::mqtt {

// Where --mqtt points: mqtt://host[:port] or mqtts://host[:port], with an
// optional user (mqtt://user@host) and nothing after the authority but "/".
struct MqttEndpoint {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string user;
};

// The endpoint, or nothing with `error` saying what is wrong.
std::optional<MqttEndpoint> ParseMqttUrl(const std::string& url, std::string& error);

}  // namespace cfg::mqtt
