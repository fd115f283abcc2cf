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

int CodeOf(ServiceProblem problem) {
  return problem == ServiceProblem::NotOnThisSystem ? core::WrongUsage : core::ServiceRefused;
}

// FILE kept as `target`. created: a copy was made here (and is removed
// again should the registration fail).
ServiceSetupResult KeepConfiguration(const std::string& config, const std::string& target, bool& created) {
  const std::optional<std::string> kept = Contents(target);
  if (config.empty()) {
    if (kept) return {};
    return {core::WrongUsage, "no configuration " + target + ": give one with --config FILE (it is copied there)"};
  }
  const std::optional<std::string> given = Contents(config);
  if (!given) return {core::WrongUsage, "--config " + config + ": cannot be read"};
  if (kept) {
    if (*kept == *given) return {};  // the same file, or a copy made before
    return {core::WrongUsage, target + " exists already with other settings: change it there and install without "
                        "--config, or remove it first"};
  }
  std::string error;
  if (!ReplaceWholeFile(target, *given, error)) return {core::OutputFailed, error};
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

std::string ServiceNameProblem(const std::string& name) {
  if (name.empty() || name.size() > 64) return "the service's name: 1 to 64 characters";
  for (const char c : name) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_';
    if (!allowed)
      return "the service's name \"" + name + "\": letters, digits, '-' and '_' only (it names the service "
             "and its configuration file)";
  }
  return {};
}

std::string NewServiceNameProblem(const std::string& name) {
  if (std::string problem = ServiceNameProblem(name); !problem.empty()) return problem;
  if (IsWindowsDeviceName(name))
    return "the service's name \"" + name + "\": a Windows device name (CON, PRN, AUX, NUL, COM0 to COM9, LPT0 "
           "to LPT9, in any case), which cannot name its configuration file";
  return {};
}

ServiceSetupResult InstallMonitorService(ServiceControl& control, const std::string& program,
                                         const std::string& folder, const std::string& name,
                                         const std::string& config, const ConfigurationCheck& check,
                                         const PageOfConfiguration& pageOf) {
  if (const std::string problem = NewServiceNameProblem(name); !problem.empty()) return {core::WrongUsage, problem};
  const std::string service = ServicePrefix + name;
  if (control.Exists(service))
    return {core::ServiceRefused, "service " + service + " is registered already (sensorctl service uninstall " + name +
                                " removes it)"};
  const std::string target = folder + name + ".conf";
  // The file the service will read: refused now rather than at its start.
  const std::string read = config.empty() ? target : config;
  if (Contents(read))
    if (const std::string problem = check(read); !problem.empty()) return {core::WrongUsage, problem};
  bool created = false;
  if (ServiceSetupResult kept = KeepConfiguration(config, target, created); kept.exitCode != core::Done) return kept;

  ServiceDefinition definition;
  definition.name = service;
  definition.displayName = "sensorctl monitor " + name + " (temperature sensor readings)";
  definition.description = "Reads the wireless temperature sensor behind the nRF24L01+ radio module and sends "
                           "its readings where " + target + " says (MQTT, Home Assistant, files).";
  definition.commandLine = "\"" + program + "\" --config \"" + target + "\" monitor";
  if (const ServiceError error = control.Install(definition); error.problem != ServiceProblem::None) {
    if (created) RemoveFile(target);
    return {CodeOf(error.problem), error.message};
  }
  std::string message = "service " + service + " installed: it starts with the system and runs " +
                        definition.commandLine + "; start it now with: net start " + service;
  if (const std::string page = pageOf ? pageOf(target) : std::string(); !page.empty())
    message += "\nits page, once it runs: " + page;
  return {core::Done, message};
}

ServiceSetupResult UninstallMonitorService(ServiceControl& control, const std::string& folder,
                                           const std::string& name) {
  if (const std::string problem = ServiceNameProblem(name); !problem.empty()) return {core::WrongUsage, problem};
  const std::string service = ServicePrefix + name;
  if (const ServiceError error = control.Uninstall(service, StopWait); error.problem != ServiceProblem::None)
    return {CodeOf(error.problem), error.message};
  return {core::Done, "service " + service + " stopped and removed; its configuration stays in " + folder + name + ".conf"};
}

}  // namespace cfg::service
