#pragma once

#include <string>

namespace CLI {
class App;
}

namespace cfg::cli {

// Adds --metrics HOST:PORT to `monitor`; an address that does not parse is
// refused while parsing (exit code 2).
void AddMetricsOption(CLI::App& monitor, std::string& address);

}  // namespace cfg::cli
