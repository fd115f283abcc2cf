#include "sensorctl/mqtt/MqttUrl.h"

#include <cctype>

namespace cfg::cli {
namespace {

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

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
  std::string port;
  if (!rest.empty() && rest.front() == '[') {  // [IPv6 address]
    const auto close = rest.find(']');
    if (close == std::string::npos) {
      error = "--mqtt " + url + ": unclosed '[' in the host";
      return std::nullopt;
    }
    endpoint.host = rest.substr(1, close - 1);
    const auto after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        error = "--mqtt " + url + ": " + expected;
        return std::nullopt;
      }
      port = after.substr(1);
      if (port.empty()) port = "-";
    }
  } else if (const auto colon = rest.find(':'); colon != std::string::npos) {
    endpoint.host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) port = "-";
  } else {
    endpoint.host = rest;
  }
  if (endpoint.host.empty()) {
    error = "--mqtt " + url + ": no host; " + expected;
    return std::nullopt;
  }
  if (!port.empty()) {
    if (!AllDigits(port) || std::stoi(port) < 1 || std::stoi(port) > 65535) {
      error = "--mqtt " + url + ": the port must be a number from 1 to 65535";
      return std::nullopt;
    }
    endpoint.port = std::stoi(port);
  }
  return endpoint;
}

}  // namespace cfg::cli
