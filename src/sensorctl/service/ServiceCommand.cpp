#include "sensorctl/service/ServiceCommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include "port/ServiceControl.h"
#include "port/SmallFile.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/service/ServiceSetup.h"

namespace cfg::service {

namespace {

struct ServiceOptions {
  std::string name;
  std::string config;
  bool all = false;
  ConfigurationCheck check;
  PageOfConfiguration pageOf;
};

int Told(const ServiceSetupResult& result) {
  if (result.exitCode == core::Done)
    std::printf("%s\n", result.message.c_str());
  else
    core::Notice("service", result.message);
  return result.exitCode;
}

// The manager and the configurations' folder, or the exit code of why not.
int Prepare(std::unique_ptr<ServiceControl>& control, std::string& folder, bool makeFolder) {
  ServiceError problem;
  control = OpenServiceControl(problem);
  if (!control)
    return Told({problem.problem == ServiceProblem::NotOnThisSystem ? core::WrongUsage : core::ServiceRefused, problem.message});
  std::string error;
  if (!MakeServiceConfigFolder(folder, error) && makeFolder) return Told({core::OutputFailed, error});
  return core::Done;
}

int Install(const ServiceOptions& options) {
  std::unique_ptr<ServiceControl> control;
  std::string folder;
  if (const int code = Prepare(control, folder, true); code != core::Done) return code;
  return Told(InstallMonitorService(*control, ThisProgramPath(), folder, options.name, options.config, options.check,
                                    options.pageOf));
}

int Uninstall(const ServiceOptions& options) {
  if (options.all == !options.name.empty())
    return Told({core::WrongUsage, "uninstall: give the service's NAME, or --all"});
  std::unique_ptr<ServiceControl> control;
  std::string folder;
  if (const int code = Prepare(control, folder, false); code != core::Done) return code;
  if (!options.all) return Told(UninstallMonitorService(*control, folder, options.name));
  int code = core::Done;
  for (const std::string& service : control->Named(ServicePrefix)) {
    const int each = Told(UninstallMonitorService(*control, folder, service.substr(sizeof ServicePrefix - 1)));
    if (code == core::Done) code = each;
  }
  return code;
}

}  // namespace

void AddServiceCommand(CLI::App& app, cli::CommandTable& commands, ConfigurationCheck check, PageOfConfiguration pageOf) {
  CLI::App* service = app.add_subcommand(
      "service", "The monitor as a Windows service: install or uninstall sensorctl-NAME (administrator rights)");
  service->require_subcommand(1, 1);
  service->footer(core::ExitCodesHelp);
  auto options = std::make_shared<ServiceOptions>();  // lives as long as the callbacks
  options->check = std::move(check);
  options->pageOf = std::move(pageOf);

  CLI::App* install = service->add_subcommand(
      "install", "Register sensorctl-NAME, started with the system, running `sensorctl --config "
                 "%ProgramData%\\sensorctl\\NAME.conf monitor`; --config FILE is copied there");
  install->add_option("NAME", options->name, "the service's name (letters, digits, '-', '_')")->required();
  install->add_option("--config", options->config, "FILE: the monitor's configuration, copied to NAME.conf")
      // Through the system's wide names: CLI11's own check takes a Windows
      // path beyond ASCII for another.
      ->check(CLI::Validator(
          [](const std::string& path) { return PathExists(path) ? std::string() : "File does not exist: " + path; },
          ""));
  commands.Add(install, [options] { return Install(*options); });

  CLI::App* uninstall = service->add_subcommand(
      "uninstall", "Stop and remove sensorctl-NAME (or every sensorctl service with --all); the configuration stays");
  uninstall->add_option("NAME", options->name, "the service's name");
  uninstall->add_flag("--all", options->all, "every service that sensorctl installed");
  commands.Add(uninstall, [options] { return Uninstall(*options); });
}

}  // namespace cfg::service
