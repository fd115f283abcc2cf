#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

// The short commands, an exchange or a few each. Each adds its subcommand
// to the program; its run sets exitCode.
void AddPortsCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
void AddLinkCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
void AddSetCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
void AddAdjustCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
void AddStoreCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
void AddReadCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
void AddToWorkCommand(CLI::App& app, const CommonOptions& common, int& exitCode);
// The readings kept by monitor --history.
void AddHistoryCommand(CLI::App& app, const CommonOptions& common, int& exitCode);

}  // namespace cfg::cli
