#include "sensorctl/mqtt/MqttUrl.h"

#include <utility>

#include "sensorctl/net/HostPort.h"

namespace cfg::mqtt {

core::Expected<MqttEndpoint> ParseMqttUrl(const std::string& url) {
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
    return core::UsageFailure("--mqtt " + url + ": " + expected);
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find_first_of("/?#") != std::string::npos)
    return core::UsageFailure("--mqtt " + url + ": a broker URL has no path; " + expected);
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    endpoint.user = rest.substr(0, at);
    rest = rest.substr(at + 1);
  }
  const core::Expected<net::HostPort> split = net::SplitHostPort(rest, 1);
  if (!split) return core::UsageFailure("--mqtt " + url + ": " + split.Failure().message);
  if (split->host.empty()) return core::UsageFailure("--mqtt " + url + ": no host; " + expected);
  endpoint.host = split->host;
  if (split->port) endpoint.port = *split->port;
  return endpoint;
}

}  // namespace cfg::mqtt
