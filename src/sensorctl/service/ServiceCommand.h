#pragma once

#include <CLI/CLI.hpp>

#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/service/ServiceSetup.h"

namespace cfg::service {

// `sensorctl service install NAME [--config FILE]` and `sensorctl service
// uninstall NAME|--all`: the monitor as a service of the system's service
// control manager (Windows); elsewhere it says what does that job there.
// check: what the monitor would refuse in a configuration file; pageOf:
// the page it would serve, said once the service is installed.
void AddServiceCommand(CLI::App& app, cli::CommandTable& commands, ConfigurationCheck check,
                       PageOfConfiguration pageOf = nullptr);

}  // namespace cfg::service
