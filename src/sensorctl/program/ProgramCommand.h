#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::program {

// program: the production bench's pass on one port or many; its run gives the exit code.
void AddProgramCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands);

}  // namespace cfg::program
