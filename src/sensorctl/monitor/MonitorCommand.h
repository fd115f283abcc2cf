#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommonOptions.h"

namespace cfg::cli {

// monitor: the reports as they arrive, to every output asked for; its run sets exitCode.
void AddMonitorCommand(CLI::App& app, const CommonOptions& common, int& exitCode);

}  // namespace cfg::cli
