#pragma once

#include <optional>
#include <string>

namespace cfg {

// A USB-serial adapter holds the bytes it receives for up to its latency
// timer before it hands them to the host, so a reply can arrive in pieces
// that far apart. The timer of the adapter behind the port of that name (a
// device path, or a COM port name), in milliseconds, where the system says
// it; none for a port that is no such adapter, or on a system that does not.
std::optional<int> AdapterLatencyMs(const std::string& port);

}  // namespace cfg
