#pragma once

#include <functional>
#include <string>

#include "port/ServiceControl.h"
#include "sensorctl/core/Outcome.h"

namespace cfg::service {

// The prefix of every service sensorctl registers: sensorctl-NAME.
inline constexpr char ServicePrefix[] = "sensorctl-";

// What the monitor would refuse in a configuration file (WrongUsage), or Done.
using ConfigurationCheck = std::function<core::Outcome(const std::string& path)>;

// The address of the page that a configuration file serves (monitor's
// http or metrics), or empty when it serves none.
using PageOfConfiguration = std::function<std::string(const std::string& path)>;

// What the service control manager refused: ServiceRefused, or WrongUsage
// on a system that has none (elsewhere the system's own manager does it).
core::Outcome ServiceFailure(const ServiceError& error);

// Done when NAME can name a service and its configuration file (letters,
// digits, '-' and '_', up to 64); otherwise WrongUsage saying what is wrong.
core::Outcome CheckServiceName(const std::string& name);
// As CheckServiceName, and not a Windows device name (CON, AUX, COM1…),
// which no file can have: what install asks of a new service's name.
// Uninstall takes those, so that a service an earlier version registered
// under one can be removed.
core::Outcome CheckNewServiceName(const std::string& name);

// `sensorctl service install NAME [--config FILE]`: the configuration
// kept as FOLDER/NAME.conf (FILE copied there; an existing NAME.conf with
// other contents is never overwritten), then the service sensorctl-NAME
// that runs `PROGRAM --config FOLDER/NAME.conf monitor`. A configuration
// that check refuses is neither kept nor installed. All or nothing: a copy
// made here is removed again when the service cannot be registered.
// folder ends with its separator. Once installed, the message names the
// page the service will serve, as pageOf gives it for the kept file. Done
// with what was done as its message (for standard output), or the failure.
core::Outcome InstallMonitorService(ServiceControl& control, const std::string& program, const std::string& folder,
                                    const std::string& name, const std::string& config,
                                    const ConfigurationCheck& check, const PageOfConfiguration& pageOf = nullptr);

// `sensorctl service uninstall NAME`: stopped and removed; the
// configuration stays. Done with what was done, as install.
core::Outcome UninstallMonitorService(ServiceControl& control, const std::string& folder, const std::string& name);

}  // namespace cfg::service
