#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::cli {

// history: the readings kept by monitor --history, or their buckets, read
// while a monitor writes them.
void AddHistoryCommand(CLI::App& app, const CommonOptions& common, CommandTable& commands);

}  // namespace cfg::cli
