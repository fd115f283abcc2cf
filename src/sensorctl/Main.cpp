// sensorctl: the sensor behind the radio module from a script or a terminal.
#include <CLI/CLI.hpp>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "port/BrokenPipe.h"
#include "port/Console.h"
#include "port/ProgramEntry.h"
#include "port/StandardDescriptors.h"
#include "port/ServiceProcess.h"
#include "port/StopSignal.h"
#include "sensorctl/cli/CommandHelp.h"
#include "sensorctl/cli/ConfigFile.h"
#include "sensorctl/cli/LineOutput.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/cli/CommandTable.h"
#include "sensorctl/commands/HistoryCommand.h"
#include "sensorctl/commands/ShortCommands.h"
#include "sensorctl/http/HttpCommandLine.h"
#include "sensorctl/http/MetricsAddress.h"
#include "sensorctl/monitor/HealthCommand.h"
#include "sensorctl/monitor/MonitorCommand.h"
#include "sensorctl/program/ProgramCommand.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/service/ServiceCommand.h"
#include "sensorctl/service/SetupPathCommand.h"
#include "version/BuildCommit.h"
#include "version/ProjectVersion.h"

namespace {

// The help goes through the C++ stream: a failure to write it is told too.
int HelpWritten() {
  std::cout.flush();
  if (std::cout) return cfg::core::Done;
  cfg::core::Notice("", "standard output: cannot be written");
  return cfg::core::OutputFailed;
}

// "sensorctl 0.1.0", and the commit for a build from a git checkout.
std::string VersionText() {
  std::string text = std::string("sensorctl ") + PROJECT_VERSION_TEXT;
  if (cfg::BuildCommit[0] != '\0') {
    // "-dirty" as git describe says it: tracked files differed from the commit.
    text += std::string(" (commit ") + cfg::BuildCommit + (cfg::BuildTreeModified ? "-dirty)" : ")");
  }
  return text;
}

cfg::core::Outcome CheckMonitorConfiguration(const std::string& path);
std::string MonitorPageAddress(const std::string& path);

// "read", "service install": the command a message is about, as every
// message of the tool names it after "sensorctl"; empty before any.
std::string CommandPath(const CLI::App& app) {
  std::string path;
  for (const CLI::App* at = &app;;) {
    const std::vector<CLI::App*> parsed = at->get_subcommands();
    if (parsed.empty()) return path;
    at = parsed.front();
    path += (path.empty() ? "" : " ") + at->get_name();
  }
}

// Every command and option of the program.
void BuildCommandLine(CLI::App& app, cfg::cli::CommonOptions& common, cfg::cli::CommandTable& commands) {
  app.footer(cfg::core::ExitCodesHelp);
  app.formatter(std::make_shared<cfg::cli::CommandHelp>());
  app.require_subcommand(1, 1);
  // The common options may also come after the command's name.
  app.fallthrough();
  app.set_version_flag("--version", VersionText(), "Print the version and, for a build from git, its commit, and end");
  cfg::cli::AddCommonOptions(app, common);
  cfg::commands::AddShortCommands(app, common, commands);
  cfg::monitor::AddMonitorCommand(app, common, commands);
  cfg::monitor::AddHealthCommand(app, commands);
  cfg::commands::AddHistoryCommand(app, common, commands);
  cfg::program::AddProgramCommand(app, common, commands);
  cfg::service::AddServiceCommand(app, commands, CheckMonitorConfiguration, MonitorPageAddress);
  cfg::service::AddSetupPathCommand(app, commands);
  cfg::cli::AddConfigFile(app);
}

constexpr char Description[] =
    "sensorctl: the wireless temperature sensor behind the nRF24L01+ radio module, from a script or a terminal";

// `sensorctl --config PATH monitor` read as the monitor reads it, and its
// settings checked as the monitor checks them at its start, nothing opened:
// what it would refuse (the file: an unknown key, a password, a value out
// of range; the settings), Done when nothing. The monitor's own checks,
// not a copy of them. `read` is given the program as read when nothing is
// refused.
cfg::core::Outcome ReadMonitorConfiguration(const std::string& path,
                                            const std::function<void(const CLI::App&)>& read) {
  CLI::App app{Description};
  cfg::cli::LineOutput standardOutput(1, "standard output");
  cfg::cli::CommonOptions common;
  common.standardOutput = &standardOutput;
  cfg::core::Outcome checked;
  common.settingsOnly = &checked;
  cfg::cli::CommandTable commands;
  BuildCommandLine(app, common, commands);
  std::vector<std::string> arguments = {"monitor", path, "--config"};  // CLI11 takes them last first
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& error) {
    if (cfg::core::Outcome inFile = cfg::cli::ConfigFileFailure(app, error); !inFile.Ok()) return inFile;
    return cfg::core::Outcome::Failure(cfg::core::WrongUsage, error.what());
  }
  if (commands.RunGiven() != cfg::core::Done) return checked;
  if (read) read(app);
  return {};
}

cfg::core::Outcome CheckMonitorConfiguration(const std::string& path) {
  return ReadMonitorConfiguration(path, nullptr);
}

// The page that `sensorctl --config PATH monitor` would serve (http or
// metrics), as a browser on this machine opens it; empty for none.
std::string MonitorPageAddress(const std::string& path) {
  std::string url;
  ReadMonitorConfiguration(path, [&url](const CLI::App& app) {
    const CLI::App* monitor = app.get_subcommand("monitor");
    std::string option;
    const auto served = cfg::http::ServedAddress(monitor->get_option("--http")->as<std::string>(),
                                                 monitor->get_option("--metrics")->as<std::string>(), option);
    if (!served || served->empty()) return;
    const auto address = cfg::http::ParseMetricsAddress(*served);
    if (address) url = cfg::http::PageUrl(*address);
  });
  return url;
}

int RunCommandLine(int argc, char** argv, cfg::ServiceProcess* service) {
  CLI::App app{Description};
  cfg::cli::LineOutput standardOutput(1, "standard output");
  cfg::cli::CommonOptions common;
  common.standardOutput = &standardOutput;
  common.service = service;
  cfg::cli::CommandTable commands;
  BuildCommandLine(app, common, commands);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // A misspelt command reads as no command at all: name what was not understood.
    const auto left = app.remaining();
    if (app.get_subcommands().empty() && !left.empty() && dynamic_cast<const CLI::RequiredError*>(&error)) {
      std::string names;  // in the order they were added
      for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; }))
        if (!command->get_group().empty())  // not the setup program's own, which the help leaves out
          names += (names.empty() ? "" : ", ") + command->get_name();
      cfg::core::Notice("", "unknown command: " + left.front() + " (commands: " + names +
                                ")\nRun with --help for more information.");
      return cfg::core::WrongUsage;
    }
    if (const cfg::core::Outcome inFile = cfg::cli::ConfigFileFailure(app, error); !inFile.Ok()) {
      cfg::core::Notice("", inFile.message);
      return inFile.code;
    }
    // --help is a parse "error" that exits 0; every real one is wrong usage,
    // said as every other message: "sensorctl COMMAND: ...".
    if (error.get_exit_code() == 0) {
      app.exit(error);
      return HelpWritten();
    }
    cfg::core::Notice(CommandPath(app), std::string(error.what()) + "\nRun with --help for more information.");
    return cfg::core::WrongUsage;
  }
  return commands.RunGiven();
}

}  // namespace

// Its arguments are UTF-8 on every system (port/ProgramEntry.h).
int cfg::ProgramMain(int argc, char** argv) {
  cfg::KeepStandardDescriptorsTaken();
  cfg::FailWritesToABrokenPipe();
  cfg::UseUtf8Console();
  // Started by the service control manager (Windows): it sees "start
  // pending" until the settings are checked, and the exit code at the end.
  const std::unique_ptr<cfg::ServiceProcess> service = cfg::ConnectServiceProcess(cfg::RequestStop);
  const int code = RunCommandLine(argc, argv, service.get());
  // As the systemd unit's Restart=on-failure with RestartPreventExitStatus=2:
  // a stop asked for, or wrong settings, are not mended by a restart.
  if (service) service->Stopped(code, code != cfg::core::Done && code != cfg::core::WrongUsage && !cfg::StopRequested());
  return code;
}
