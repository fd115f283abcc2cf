#include "sensorctl/program/ProgramCommand.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "port/DeviceIdentity.h"
#include "port/StopSignal.h"
#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/ToWorkConfirmation.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/program/JunitReport.h"
#include "sensorctl/program/PassReport.h"
#include "sensorctl/program/ProgramPass.h"
#include "sensorctl/program/ProgramRun.h"
#include "sensorctl/program/RunView.h"

namespace cfg::program {

namespace {

struct ProgramOptions {
  ProgramSettings settings;
  bool yes = false;
  int expect = 0;
  std::string reportPath;
  std::string junitPath;
};

using SystemClock = std::chrono::system_clock;
using RecordKept = std::function<void(const PassRecord&)>;

int UsageError(const std::string& message) {
  core::Notice("program", message);
  return core::WrongUsage;
}

// Wrong usage of several ports, told before anything is opened.
core::Outcome CheckPorts(const std::vector<std::string>& ports, int expect) {
  if (expect > static_cast<int>(ports.size()))
    return core::UsageFailure("--expect " + std::to_string(expect) + " is more than the " +
                              std::to_string(ports.size()) + " ports given");
  if (ports.size() < 2) return {};
  std::set<std::string> seen;
  for (const auto& port : ports) {
    if (port == "auto") return core::UsageFailure("--port auto cannot be one of several ports: name each port");
    if (!seen.insert(port).second) return core::UsageFailure("the port " + port + " is given twice");
  }
  // Two names of one device would be two passes on one module, and the
  // second would fail "busy" once the first had sent to it.
  std::map<std::string, std::string> nameOf;  // each device, by the first name given for it
  for (const auto& port : ports) {
    const std::string device = DeviceIdentity(port);
    if (device.empty()) continue;
    const auto [first, isNew] = nameOf.emplace(device, port);
    if (!isNew) return core::UsageFailure("--port " + first->second + " and --port " + port + " name the same device");
  }
  return {};
}

// The run's records appended to --report as each port ends (null without
// it), reopened after a log rotation's SIGHUP; false in `whole` once one is lost.
RecordKept KeepRecords(PassReport* report, bool& whole) {
  CatchReopenSignal();
  return [report, &whole](const PassRecord& record) {
    if (report && TakeReopenRequest()) core::Notice("program", report->Reopen());
    if (report && !report->Append(record)) whole = false;
  };
}

int RunProgram(const cli::CommonOptions& common, const ProgramOptions& options) {
  const std::vector<std::string> ports =
      common.ports.empty() ? std::vector<std::string>{common.port} : common.ports;
  if (const core::Outcome checked = CheckPorts(ports, options.expect); !checked.Ok())
    return UsageError(checked.message);
  // The files, checked before anything is asked or sent.
  std::unique_ptr<PassReport> report;
  if (!options.reportPath.empty()) {
    auto opened = PassReport::Open(options.reportPath, common.format, options.settings);
    if (!opened) return UsageError(opened.Failure().message);
    report = opened.Take();
  }
  if (const core::Outcome junit = CheckJunitFile(options.junitPath); !junit.Ok()) return UsageError(junit.message);
  // Asked once, before anything is sent, so that a script without --yes changes nothing.
  if (options.settings.toWork)
    if (const core::Outcome consent = cli::ConfirmToWork(options.yes); !consent.Ok())
      return ShowRefusal(common, options.settings, ports, consent);

  const auto runStarted = SystemClock::now();
  const auto view = ViewOfRun(common, options.settings, ports.size());
  bool recordsWhole = true;
  const std::vector<PassRecord> records =
      ProgramPorts({ports, common.scanFolder, common.timing}, options.settings, options.expect, *view,
                   KeepRecords(report.get(), recordsWhole));
  int exitCode = view->Finish(records);
  // A quality record that is lost fails a run that would otherwise pass.
  if (!recordsWhole) core::Notice("program", report->Failure() + " (a record is missing)");
  const core::Outcome junit = WriteJunitFile(options.junitPath, records, options.settings, runStarted);
  if (!junit.Ok()) core::Notice("program", junit.message);
  if ((!recordsWhole || !junit.Ok()) && exitCode == core::Done) exitCode = core::OutputFailed;
  return exitCode;
}

}  // namespace

void AddProgramCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands) {
  CLI::App* program = app.add_subcommand(
      "program",
      "The production-line pass: link, set, [store,] read back and compare, [to work]; "
      "on several ports at once with --port given for each");
  program->footer(std::string(core::ExitCodesHelp) +
                  "With several ports: 0 when every port passed, otherwise the code of the first "
                  "failed port in the order given.\n");
  auto options = std::make_shared<ProgramOptions>();  // lives as long as the callback
  cli::AddParameterOptions(*program, options->settings.channel, options->settings.period);
  program->add_flag("--store", options->settings.store, "store the parameters in the sensor's EEPROM");
  program->add_flag("--to-work", options->settings.toWork,
                    "at the end, take the sensor to operating mode");
  program->add_flag("--yes,-y", options->yes, "do not ask before --to-work: for scripts");
  program->add_option("--expect", options->expect,
                      "fail the run, sending nothing, if fewer than N of the ports open")
      ->type_name("N")
      ->check(CLI::Range(1, 1000));
  program->add_option("--report", options->reportPath,
                      "append one record per port and run to FILE: CSV (.csv, a header line "
                      "first) or JSON lines (.json, .jsonl), else as --format says")
      ->type_name("FILE");
  program->add_option("--junit", options->junitPath,
                      "write the run as a JUnit XML report to FILE (one test case per port)")
      ->type_name("FILE");
  commands.Add(program, [&common, options] { return RunProgram(common, *options); });
}

}  // namespace cfg::program
