#include "sensorctl/metrics/MetricsAddress.h"

#include <charconv>
#include <system_error>

namespace cfg::cli {

namespace {

bool ParsePort(const std::string& text, std::uint16_t& port) {
  unsigned value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value > 65535)
    return false;
  port = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

std::optional<MetricsAddress> ParseMetricsAddress(const std::string& text, std::string& error) {
  const std::string example = " (HOST:PORT, [IPv6]:PORT or PORT, e.g. 127.0.0.1:9100)";
  MetricsAddress address;
  std::string port;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close + 1 >= text.size() || text[close + 1] != ':' || close == 1) {
      error = text + ": expected [IPv6]:PORT" + example;
      return std::nullopt;
    }
    address.host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else if (const auto colon = text.rfind(':'); colon == std::string::npos) {
    address.host = "127.0.0.1";  // a port alone: this machine only
    port = text;
  } else if (text.find(':') != colon) {
    error = text + ": an IPv6 address goes in brackets, as in [::1]:9100";
    return std::nullopt;
  } else if (colon == 0) {
    error = text + ": name the host; 0.0.0.0" + text +
            " serves on every interface, 127.0.0.1" + text + " on this machine only";
    return std::nullopt;
  } else {
    address.host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (!ParsePort(port, address.port)) {
    error = text + ": the port must be a number from 0 to 65535" + example;
    return std::nullopt;
  }
  return address;
}

}  // namespace cfg::cli
