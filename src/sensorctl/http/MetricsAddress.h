#pragma once

#include <cstdint>
#include <string>

#include "sensorctl/core/Expected.h"

namespace cfg::http {

// Where --metrics serves: HOST:PORT, [IPv6]:PORT, or a PORT alone on
// 127.0.0.1. Every interface only when asked for (0.0.0.0:PORT, [::]:PORT);
// port 0 takes any free one.
struct MetricsAddress {
  std::string host;
  std::uint16_t port = 0;
};

// A failure (WrongUsage) for a text that is no such address.
core::Expected<MetricsAddress> ParseMetricsAddress(const std::string& text);

// HOST:PORT as a URL's authority, an IPv6 address in brackets.
std::string Authority(const MetricsAddress& address);

// Where a browser on this machine opens the page served at `address`:
// http://HOST:PORT/, with every interface (0.0.0.0, ::) as the loopback.
std::string PageUrl(const MetricsAddress& address);

}  // namespace cfg::http
