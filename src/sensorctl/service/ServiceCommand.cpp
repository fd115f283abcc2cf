#include "sensorctl/service/ServiceCommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include "port/ServiceControl.h"
#include "port/SmallFile.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/core/Notice.h"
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

// Done: what was done, on standard output; a failure on standard error.
int Told(const core::Outcome& result) {
  if (result.Ok())
    std::printf("%s\n", result.message.c_str());
  else
    core::Notice("service", result.message);
  return result.code;
}

// The service control manager, and the folder of the configurations it runs.
struct Manager {
  std::unique_ptr<ServiceControl> control;
  std::string folder;
};

// makeFolder: the folder is made where missing, and must be (install).
core::Expected<Manager> OpenManager(bool makeFolder) {
  Manager manager;
  ServiceError problem;
  manager.control = OpenServiceControl(problem);
  if (!manager.control) return ServiceFailure(problem);
  std::string error;
  if (!MakeServiceConfigFolder(manager.folder, error) && makeFolder)
    return core::Outcome::Failure(core::OutputFailed, error);
  return manager;
}

int Install(const ServiceOptions& options) {
  core::Expected<Manager> manager = OpenManager(true);
  if (!manager) return Told(manager.Failure());
  return Told(InstallMonitorService(*manager->control, ThisProgramPath(), manager->folder, options.name,
                                    options.config, options.check, options.pageOf));
}

int Uninstall(const ServiceOptions& options) {
  if (options.all == !options.name.empty())
    return Told(core::Outcome::Failure(core::WrongUsage, "uninstall: give the service's NAME, or --all"));
  core::Expected<Manager> manager = OpenManager(false);
  if (!manager) return Told(manager.Failure());
  ServiceControl& control = *manager->control;
  if (!options.all) return Told(UninstallMonitorService(control, manager->folder, options.name));
  int code = core::Done;
  for (const std::string& service : control.Named(ServicePrefix)) {
    const int each = Told(UninstallMonitorService(control, manager->folder, service.substr(sizeof ServicePrefix - 1)));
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
