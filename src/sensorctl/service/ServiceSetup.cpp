#include "sensorctl/service/ServiceSetup.h"

#include <optional>

#include "port/ReportFiles.h"
#include "port/SmallFile.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::service {

namespace {

constexpr auto StopWait = std::chrono::seconds(30);
// Far more than any configuration holds.
constexpr std::size_t MostConfigurationBytes = 1024 * 1024;

// A regular file's contents; a device or a FIFO has none, nor has a file
// that cannot be read.
std::optional<std::string> Contents(const std::string& path) {
  std::string text, cause;
  if (ReadSmallFile(path, MostConfigurationBytes, text, cause) != SmallFileRead::Read) return std::nullopt;
  return text;
}

// What was done, to tell on standard output.
core::Outcome DoneSaying(std::string message) { return {core::Done, std::move(message), {}}; }

// FILE kept as `target`. created: a copy was made here (and is removed
// again should the registration fail).
core::Outcome KeepConfiguration(const std::string& config, const std::string& target, bool& created) {
  const std::optional<std::string> kept = Contents(target);
  if (config.empty()) {
    if (kept) return {};
    return core::Outcome::Failure(core::WrongUsage,
                                  "no configuration " + target + ": give one with --config FILE (it is copied there)");
  }
  const std::optional<std::string> given = Contents(config);
  if (!given) return core::Outcome::Failure(core::WrongUsage, "--config " + config + ": cannot be read");
  if (kept) {
    if (*kept == *given) return {};  // the same file, or a copy made before
    return core::Outcome::Failure(core::WrongUsage, target + " exists already with other settings: change it "
                                                             "there and install without --config, or remove it first");
  }
  std::string error;
  if (!ReplaceWholeFile(target, *given, error)) return core::Outcome::Failure(core::OutputFailed, error);
  created = true;
  return {};
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// CON, PRN, AUX, NUL, COM0-COM9 and LPT0-LPT9, in any case: Windows opens the
// device of that name in every folder, with any extension, so NAME.conf
// would be the device and never a file.
bool IsWindowsDeviceName(const std::string& name) {
  std::string upper;
  for (const char c : name) upper += Upper(c);
  for (const char* device : {"CON", "PRN", "AUX", "NUL"})
    if (upper == device) return true;
  return upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) &&
         upper[3] >= '0' && upper[3] <= '9';
}

}  // namespace

core::Outcome ServiceFailure(const ServiceError& error) {
  return core::Outcome::Failure(
      error.problem == ServiceProblem::NotOnThisSystem ? core::WrongUsage : core::ServiceRefused, error.message);
}

core::Outcome CheckServiceName(const std::string& name) {
  if (name.empty() || name.size() > 64)
    return core::Outcome::Failure(core::WrongUsage, "the service's name: 1 to 64 characters");
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_';
    if (!allowed)
      return core::Outcome::Failure(core::WrongUsage, "the service's name \"" + name +
                                                          "\": letters, digits, '-' and '_' only (it names the "
                                                          "service and its configuration file)");
  }
  return {};
}

core::Outcome CheckNewServiceName(const std::string& name) {
  if (core::Outcome named = CheckServiceName(name); !named.Ok()) return named;
  if (IsWindowsDeviceName(name))
    return core::Outcome::Failure(core::WrongUsage, "the service's name \"" + name +
                                                        "\": a Windows device name (CON, PRN, AUX, NUL, COM0 to "
                                                        "COM9, LPT0 to LPT9, in any case), which cannot name its "
                                                        "configuration file");
  return {};
}

core::Outcome InstallMonitorService(ServiceControl& control, const std::string& program, const std::string& folder,
                                    const std::string& name, const std::string& config,
                                    const ConfigurationCheck& check, const PageOfConfiguration& pageOf) {
  if (core::Outcome named = CheckNewServiceName(name); !named.Ok()) return named;
  const std::string service = ServicePrefix + name;
  if (control.Exists(service))
    return core::Outcome::Failure(core::ServiceRefused, "service " + service +
                                                            " is registered already (sensorctl service uninstall " +
                                                            name + " removes it)");
  const std::string target = folder + name + ".conf";
  // The file the service will read: refused now rather than at its start.
  const std::string read = config.empty() ? target : config;
  if (Contents(read))
    if (core::Outcome checked = check(read); !checked.Ok()) {
      checked.code = core::WrongUsage;  // whatever the monitor would end with, install was given a wrong file
      return checked;
    }
  bool created = false;
  if (core::Outcome kept = KeepConfiguration(config, target, created); !kept.Ok()) return kept;

  ServiceDefinition definition;
  definition.name = service;
  definition.displayName = "sensorctl monitor " + name + " (temperature sensor readings)";
  definition.description = "Reads the wireless temperature sensor behind the nRF24L01+ radio module and sends "
                           "its readings where " + target + " says (MQTT, Home Assistant, files).";
  definition.commandLine = "\"" + program + "\" --config \"" + target + "\" monitor";
  if (const ServiceError error = control.Install(definition); error.problem != ServiceProblem::None) {
    if (created) RemoveFile(target);
    return ServiceFailure(error);
  }
  std::string message = "service " + service + " installed: it starts with the system and runs " +
                        definition.commandLine + "; start it now with: net start " + service;
  if (const std::string page = pageOf ? pageOf(target) : std::string(); !page.empty())
    message += "\nits page, once it runs: " + page;
  return DoneSaying(message);
}

core::Outcome UninstallMonitorService(ServiceControl& control, const std::string& folder, const std::string& name) {
  if (core::Outcome named = CheckServiceName(name); !named.Ok()) return named;
  const std::string service = ServicePrefix + name;
  if (const ServiceError error = control.Uninstall(service, StopWait); error.problem != ServiceProblem::None)
    return ServiceFailure(error);
  return DoneSaying("service " + service + " stopped and removed; its configuration stays in " + folder + name + ".conf");
}

}  // namespace cfg::service
