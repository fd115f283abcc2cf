#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "sensorctl/cli/CommandTable.h"

namespace cfg::monitor {

// The environment variable that names the health file when --health-file
// is not given (a container image sets it for monitor and health alike).
inline constexpr char HealthFileVariable[] = "SENSORCTL_HEALTH_FILE";
void AddHealthFileOption(CLI::App& command, std::string& path, const char* help);

// health: whether the monitor that keeps --health-file is healthy (exit 0) or not (1).
void AddHealthCommand(CLI::App& app, cli::CommandTable& commands);

}  // namespace cfg::monitor
