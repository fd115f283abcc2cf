#pragma once

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/monitor/MonitorOptions.h"

namespace cfg::monitor {

// monitor from its settings to its exit code: the settings checked, the
// outputs opened, the port found, the broker connected, the observers
// assembled, the port kept, and the readings handed on until the end.
// Under common.settingsOnly, the settings checked alone.
int RunMonitor(const cli::CommonOptions& common, const MonitorOptions& options);

// Every check of the settings that the monitor makes at its start before it
// opens anything (the port named, the broker's URL, name, topic, password
// and CA files, the sensor's name, the metrics address): what `service
// install` asks of a configuration too, so that an installed service never
// fails at its start on what could have been told at once.
core::Outcome CheckMonitorSettings(const cli::CommonOptions& common, const MonitorOptions& options);

}  // namespace cfg::monitor
