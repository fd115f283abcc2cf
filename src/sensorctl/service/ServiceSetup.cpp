#include "sensorctl/service/ServiceSetup.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>

#include "port/ReportFiles.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

namespace {

constexpr auto StopWait = std::chrono::seconds(30);

std::optional<std::string> Contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) return std::nullopt;
  return text;
}

int CodeOf(ServiceProblem problem) {
  return problem == ServiceProblem::NotOnThisSystem ? WrongUsage : ServiceRefused;
}

// FILE kept as `target`. created: a copy was made here (and is removed
// again should the registration fail).
ServiceSetupResult KeepConfiguration(const std::string& config, const std::string& target, bool& created) {
  const std::optional<std::string> kept = Contents(target);
  if (config.empty()) {
    if (kept) return {};
    return {WrongUsage, "no configuration " + target + ": give one with --config FILE (it is copied there)"};
  }
  const std::optional<std::string> given = Contents(config);
  if (!given) return {WrongUsage, "--config " + config + ": cannot be read"};
  if (kept) {
    if (*kept == *given) return {};  // the same file, or a copy made before
    return {WrongUsage, target + " exists already with other settings: change it there and install without "
                        "--config, or remove it first"};
  }
  std::string error;
  if (!ReplaceWholeFile(target, *given, error)) return {OutputFailed, error};
  created = true;
  return {};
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

ServiceSetupResult InstallMonitorService(ServiceControl& control, const std::string& program,
                                         const std::string& folder, const std::string& name,
                                         const std::string& config, const ConfigurationCheck& check,
                                         const PageOfConfiguration& pageOf) {
  if (const std::string problem = ServiceNameProblem(name); !problem.empty()) return {WrongUsage, problem};
  const std::string service = ServicePrefix + name;
  if (control.Exists(service))
    return {ServiceRefused, "service " + service + " is registered already (sensorctl service uninstall " + name +
                                " removes it)"};
  const std::string target = folder + name + ".conf";
  // The file the service will read: refused now rather than at its start.
  const std::string read = config.empty() ? target : config;
  if (Contents(read))
    if (const std::string problem = check(read); !problem.empty()) return {WrongUsage, problem};
  bool created = false;
  if (ServiceSetupResult kept = KeepConfiguration(config, target, created); kept.exitCode != Done) return kept;

  ServiceDefinition definition;
  definition.name = service;
  definition.displayName = "sensorctl monitor " + name + " (temperature sensor readings)";
  definition.description = "Reads the wireless temperature sensor behind the nRF24L01+ radio module and sends "
                           "its readings where " + target + " says (MQTT, Home Assistant, files).";
  definition.commandLine = "\"" + program + "\" --config \"" + target + "\" monitor";
  if (const ServiceError error = control.Install(definition); error.problem != ServiceProblem::None) {
    if (created) std::remove(target.c_str());
    return {CodeOf(error.problem), error.message};
  }
  std::string message = "service " + service + " installed: it starts with the system and runs " +
                        definition.commandLine + "; start it now with: net start " + service;
  if (const std::string page = pageOf ? pageOf(target) : std::string(); !page.empty())
    message += "\nits page, once it runs: " + page;
  return {Done, message};
}

ServiceSetupResult UninstallMonitorService(ServiceControl& control, const std::string& folder,
                                           const std::string& name) {
  if (const std::string problem = ServiceNameProblem(name); !problem.empty()) return {WrongUsage, problem};
  const std::string service = ServicePrefix + name;
  if (const ServiceError error = control.Uninstall(service, StopWait); error.problem != ServiceProblem::None)
    return {CodeOf(error.problem), error.message};
  return {Done, "service " + service + " stopped and removed; its configuration stays in " + folder + name + ".conf"};
}

}  // namespace cfg::cli
