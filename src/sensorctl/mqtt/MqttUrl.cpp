#include "sensorctl/mqtt/MqttUrl.h"

#include <utility>

#include "sensorctl/net/HostPort.h"

namespace cfg::mqtt {

namespace {

core::Outcome Refused(std::string message) { return core::Outcome::Failure(core::WrongUsage, std::move(message)); }

}  // namespace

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
    return Refused("--mqtt " + url + ": " + expected);
  }
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  if (rest.find_first_of("/?#") != std::string::npos)
    return Refused("--mqtt " + url + ": a broker URL has no path; " + expected);
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    endpoint.user = rest.substr(0, at);
    rest = rest.substr(at + 1);
  }
  const core::Expected<net::HostPort> split = net::SplitHostPort(rest, 1);
  if (!split) return Refused("--mqtt " + url + ": " + split.Failure().message);
  if (split->host.empty()) return Refused("--mqtt " + url + ": no host; " + expected);
  endpoint.host = split->host;
  if (split->port) endpoint.port = *split->port;
  return endpoint;
}

}  // namespace cfg::mqtt
