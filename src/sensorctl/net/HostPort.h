#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sensorctl/core/Expected.h"

namespace cfg::net {

// Where an output reaches the network (the broker, the metrics endpoint):
// HOST, HOST:PORT, [IPv6] or [IPv6]:PORT, as a URL's authority writes it.
struct HostPort {
  std::string host;                   // may be empty: each output says what that means
  std::optional<std::uint16_t> port;  // absent when none is written
  bool bracketed = false;             // the host was written as [IPv6]
};

// A failure (WrongUsage; its message without the text: the caller names its
// option) for an unclosed '[', something other than ":PORT" after ']', an
// IPv6 address outside brackets, or a port that is no number from
// lowestPort to 65535 (an empty one after ':' included).
core::Expected<HostPort> SplitHostPort(const std::string& text, int lowestPort);

}  // namespace cfg::net
