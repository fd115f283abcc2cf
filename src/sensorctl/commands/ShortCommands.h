#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::commands {

// The short commands, an exchange or a few each: ports, link, set, adjust,
// store, read and to-work, from one table (ShortCommands.cpp).
void AddShortCommands(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands);

}  // namespace cfg::commands
