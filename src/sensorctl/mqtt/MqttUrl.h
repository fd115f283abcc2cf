#pragma once

#include <string>

#include "sensorctl/core/Expected.h"

namespace cfg::mqtt {

// Where --mqtt points: mqtt://host[:port] or mqtts://host[:port], with an
// optional user (mqtt://user@host) and nothing after the authority but "/".
struct MqttEndpoint {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string user;
};

// The endpoint, or a failure (WrongUsage) saying what is wrong.
core::Expected<MqttEndpoint> ParseMqttUrl(const std::string& url);

}  // namespace cfg::mqtt
