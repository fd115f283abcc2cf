#include "sensorctl/mqtt/MqttUrl.h"

#include "sensorctl/net/HostPort.h"

namespace cfg::mqtt {

std::optional<MqttEndpoint> ParseMqttUrl(const std::string& url, std::string& error) {
  const std::string expected = "expected mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
  MqttEndpoint endpoint;
  std::string rest;
  if (url.rfind("mqtt://", 0) == 0) {
    rest = url.substr(7);
    endpoint.port = 1883;
  } else if (url.rfind("mqtts://", 0) == 0) {
    rest = url.substr(8);
    endpoint.tls = true;
    endpoint.port = 8883;
  } else {
    error = "--mqtt " + url + ": " + expected;
    return std::nullopt;
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find_first_of("/?#") != std::string::npos) {
    error = "--mqtt " + url + ": a broker URL has no path; " + expected;
    return std::nullopt;
  }
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    endpoint.user = rest.substr(0, at);
    rest = rest.substr(at + 1);
  }
  std::string problem;
  const std::optional<net::HostPort> split = net::SplitHostPort(rest, 1, problem);
  if (!split) {
    error = "--mqtt " + url + ": " + problem;
    return std::nullopt;
  }
  if (split->host.empty()) {
    error = "--mqtt " + url + ": no host; " + expected;
    return std::nullopt;
  }
  endpoint.host = split->host;
  if (split->port) endpoint.port = *split->port;
  return endpoint;
}

}  // namespace cfg::mqtt
