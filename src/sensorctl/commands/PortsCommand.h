#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::cli {

// ports: every candidate port probed, none kept open.
void AddPortsCommand(CLI::App& app, const CommonOptions& common, CommandTable& commands);

}  // namespace cfg::cli
