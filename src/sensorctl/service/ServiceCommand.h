#pragma once

#include <CLI/CLI.hpp>

namespace cfg::cli {

// `sensorctl service install NAME [--config FILE]` and `sensorctl service
// uninstall NAME|--all`: the monitor as a service of the system's service
// control manager (Windows); elsewhere it says what does that job there.
void AddServiceCommand(CLI::App& app, int& exitCode);

}  // namespace cfg::cli
