#include "port/AdapterLatency.h"

namespace cfg {

// Windows' drivers keep an adapter's latency timer to themselves (FTDI's in
// the registry, under a key of its own making): the default gap stands.
std::optional<int> AdapterLatencyMs(const std::string&) { return std::nullopt; }

}  // namespace cfg
