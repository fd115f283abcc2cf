#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"

namespace cfg::service {

// `sensorctl setup-path --folder DIR --scope all|user|none`, not in the
// help: what the Windows setup program and its uninstaller run to put
// sensorctl's folder on every user's PATH or this user's, or on none. The
// folder is taken out of both PATHs first, so that a choice changed on an
// update leaves no entry behind; nothing else of either PATH changes.
void AddSetupPathCommand(CLI::App& app, cli::CommandTable& commands);

}  // namespace cfg::service
