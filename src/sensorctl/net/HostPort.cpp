#include "sensorctl/net/HostPort.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace cfg::net {

namespace {

std::optional<std::uint16_t> PortNumber(const std::string& text, int lowestPort) {
  unsigned value = 0;
  const char* end = text.data() + text.size();
  const auto parsed = std::from_chars(text.data(), end, value);
  if (text.empty() || parsed.ec != std::errc() || parsed.ptr != end || value > 65535 ||
      static_cast<int>(value) < lowestPort)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

}  // namespace

core::Expected<HostPort> SplitHostPort(const std::string& text, int lowestPort) {
  HostPort split;
  std::string::size_type colon = std::string::npos;  // before the port, if one is written
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) return core::UsageFailure("unclosed '[' in the host");
    if (close + 1 < text.size() && text[close + 1] != ':') return core::UsageFailure("expected [IPv6]:PORT");
    split.host = text.substr(1, close - 1);
    split.bracketed = true;
    if (close + 1 < text.size()) colon = close + 1;
  } else {
    colon = text.find(':');
    if (colon != std::string::npos && text.find(':', colon + 1) != std::string::npos)
      return core::UsageFailure("an IPv6 address goes in brackets, as in [::1]:PORT");
    split.host = text.substr(0, colon);
  }
  if (colon == std::string::npos) return split;
  split.port = PortNumber(text.substr(colon + 1), lowestPort);
  if (!split.port)
    return core::UsageFailure("the port must be a number from " + std::to_string(lowestPort) + " to 65535");
  return split;
}

}  // namespace cfg::net
