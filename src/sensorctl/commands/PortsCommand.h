#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::commands {

// ports: every candidate port probed, none kept open.
void AddPortsCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands);

}  // namespace cfg::commands
