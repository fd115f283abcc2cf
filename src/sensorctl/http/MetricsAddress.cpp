#include "sensorctl/http/MetricsAddress.h"

#include <utility>

#include "sensorctl/net/HostPort.h"

namespace cfg::http {

core::Expected<MetricsAddress> ParseMetricsAddress(const std::string& text) {
  const std::string example = " (HOST:PORT, [IPv6]:PORT or PORT, e.g. 127.0.0.1:8424)";
  // A port alone: this machine only.
  const bool portAlone = text.find_first_of(":[") == std::string::npos;
  const core::Expected<net::HostPort> split = net::SplitHostPort(portAlone ? ":" + text : text, 0);
  if (!split) return core::UsageFailure(text + ": " + split.Failure().message + example);
  if (split->bracketed && (split->host.empty() || !split->port))
    return core::UsageFailure(text + ": expected [IPv6]:PORT" + example);
  if (portAlone) return MetricsAddress{"127.0.0.1", *split->port};
  if (split->host.empty())
    return core::UsageFailure(text + ": name the host; 0.0.0.0" + text + " serves on every interface, 127.0.0.1" +
                              text + " on this machine only");
  return MetricsAddress{split->host, *split->port};
}

std::string Authority(const MetricsAddress& address) {
  const bool ipv6 = address.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + address.host + "]" : address.host) + ":" + std::to_string(address.port);
}

std::string PageUrl(const MetricsAddress& address) {
  MetricsAddress local = address;
  if (local.host == "0.0.0.0") local.host = "127.0.0.1";
  if (local.host == "::") local.host = "::1";
  return "http://" + Authority(local) + "/";
}

}  // namespace cfg::http
