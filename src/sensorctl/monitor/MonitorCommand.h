#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::monitor {

// monitor: the reports as they arrive, to every output asked for; its run gives the exit code.
void AddMonitorCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands);

}  // namespace cfg::monitor
