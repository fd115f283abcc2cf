#pragma once

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/monitor/MonitorOptions.h"

namespace cfg::cli {

// monitor from its settings to its exit code: the settings checked, the
// outputs opened, the port found, the broker connected, the observers
// assembled, the port kept, and the readings handed on until the end.
int RunMonitor(const CommonOptions& common, const MonitorOptions& options);

}  // namespace cfg::cli
