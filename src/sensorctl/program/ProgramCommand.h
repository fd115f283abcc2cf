#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommonOptions.h"

namespace cfg::cli {

// program: the production bench's pass on one port or many; its run sets exitCode.
void AddProgramCommand(CLI::App& app, const CommonOptions& common, int& exitCode);

}  // namespace cfg::cli
