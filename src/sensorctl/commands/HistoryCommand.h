#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::commands {

// history: the readings kept by monitor --history, or their buckets, read
// while a monitor writes them.
void AddHistoryCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands);

}  // namespace cfg::commands
