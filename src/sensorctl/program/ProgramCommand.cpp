#include "sensorctl/program/ProgramCommand.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "port/DeviceIdentity.h"
#include "port/LiveTerminal.h"
#include "port/ReportFiles.h"
#include "port/StopSignal.h"
#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/ToWorkConfirmation.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/program/JunitReport.h"
#include "sensorctl/program/LiveBoard.h"
#include "sensorctl/program/OnePortSummary.h"
#include "sensorctl/program/PassLines.h"
#include "sensorctl/program/PassReport.h"
#include "sensorctl/program/ProgramPass.h"
#include "sensorctl/program/ProgramRun.h"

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

core::Outcome UsageFailure(std::string message) { return core::Outcome::Failure(core::WrongUsage, std::move(message)); }

// Wrong usage of several ports, told before anything is opened.
core::Outcome CheckPorts(const std::vector<std::string>& ports, int expect) {
  if (expect > static_cast<int>(ports.size()))
    return UsageFailure("--expect " + std::to_string(expect) + " is more than the " + std::to_string(ports.size()) +
                      " ports given");
  if (ports.size() < 2) return {};
  std::set<std::string> seen;
  for (const auto& port : ports) {
    if (port == "auto") return UsageFailure("--port auto cannot be one of several ports: name each port");
    if (!seen.insert(port).second) return UsageFailure("the port " + port + " is given twice");
  }
  // Two names of one device would be two passes on one module, and the
  // second would fail "busy" once the first had sent to it.
  std::map<std::string, std::string> nameOf;  // each device, by the first name given for it
  for (const auto& port : ports) {
    const std::string device = DeviceIdentity(port);
    if (device.empty()) continue;
    const auto [first, isNew] = nameOf.emplace(device, port);
    if (!isNew) return UsageFailure("--port " + first->second + " and --port " + port + " name the same device");
  }
  return {};
}

// One port: its one record at the end, as program has always shown it.
// Several: each port's progress on a terminal that fits them, or a line per
// port as it ends.
std::unique_ptr<PassView> ViewOfRun(const cli::CommonOptions& common, const ProgramOptions& options,
                                    std::size_t ports) {
  if (ports == 1) return std::make_unique<OnePortSummary>(common, options.settings);
  TerminalSize size;
  if (common.format == cli::Format::Text && LiveTerminalOnStandardOutput(size) &&
      LiveBoard::Fits(common.ports.size(), size))
    return std::make_unique<LiveBoard>(stdout, common.ports, options.settings, size);
  return std::make_unique<PassLines>(*common.standardOutput, stderr, common.format, options.settings);
}

// The files, checked before anything is asked or sent: the report opened
// (its header checked; null without --report), the JUnit file's folder
// writable. WrongUsage when either is not.
core::Expected<std::unique_ptr<PassReport>> CheckFiles(const cli::CommonOptions& common,
                                                       const ProgramOptions& options) {
  std::unique_ptr<PassReport> report;
  if (!options.reportPath.empty()) {
    core::Expected<std::unique_ptr<PassReport>> opened = PassReport::Open(options.reportPath, common.format);
    if (!opened) return opened.Failure();
    report = opened.Take();
  }
  std::string error;
  if (!options.junitPath.empty() && !CanReplaceWholeFile(options.junitPath, error)) return UsageFailure(error);
  return report;
}

// Each port's pass, its record kept as it ends; the exit code of the run.
int RunPasses(const cli::CommonOptions& common, const ProgramOptions& options,
              const std::vector<std::string>& ports, const RecordKept& keep,
              std::vector<PassRecord>& records) {
  const auto view = ViewOfRun(common, options, ports.size());
  records = ProgramPorts({ports, common.scanFolder, common.timing}, options.settings, options.expect, *view, keep);
  return view->Finish(records);
}

// The run's JUnit file, written whole or not at all.
bool JunitWritten(const ProgramOptions& options, const std::vector<PassRecord>& records,
                  SystemClock::time_point runStarted) {
  if (options.junitPath.empty()) return true;
  std::string error;
  if (ReplaceWholeFile(options.junitPath, JunitXml(records, options.settings, runStarted), error)) return true;
  core::Notice("program", error);
  return false;
}

// --to-work refused at the question: several ports are told it as wrong
// usage; one port as program has always told it, with its record in JSON or CSV.
int RefusedToWork(const cli::CommonOptions& common, const ProgramOptions& options,
                  const std::vector<std::string>& ports, const core::Outcome& consent) {
  if (ports.size() > 1) return UsageError(FailedAt("confirm", consent.message));
  PassRecord refused;
  refused.port = ports.front();
  refused.pass.failedStep = "confirm";
  refused.started = refused.ended = SystemClock::now();
  refused.outcome = consent;
  return OnePortSummary(common, options.settings).Finish({refused});
}

int RunProgram(const cli::CommonOptions& common, const ProgramOptions& options) {
  const std::vector<std::string> ports =
      common.ports.empty() ? std::vector<std::string>{common.port} : common.ports;
  if (const core::Outcome checked = CheckPorts(ports, options.expect); !checked.Ok())
    return UsageError(checked.message);
  core::Expected<std::unique_ptr<PassReport>> files = CheckFiles(common, options);
  if (!files) return UsageError(files.Failure().message);
  const std::unique_ptr<PassReport> report = files.Take();
  // Asked once, before anything is sent, so that a script without --yes changes nothing.
  if (options.settings.toWork)
    if (const core::Outcome consent = cli::ConfirmToWork(options.yes); !consent.Ok())
      return RefusedToWork(common, options, ports, consent);

  const auto runStarted = SystemClock::now();
  bool recordsWhole = true;
  // A log rotation's SIGHUP: the report opened again before the next record.
  CatchReopenSignal();
  const RecordKept keep = [&](const PassRecord& record) {
    if (report && TakeReopenRequest()) core::Notice("program", report->Reopen());
    if (report && !report->Append(record, options.settings)) recordsWhole = false;
  };
  std::vector<PassRecord> records;
  int exitCode = RunPasses(common, options, ports, keep, records);
  // A quality record that is lost fails a run that would otherwise pass.
  if (!recordsWhole) {
    core::Notice("program", report->Failure() + " (a record is missing)");
    if (exitCode == core::Done) exitCode = core::OutputFailed;
  }
  if (!JunitWritten(options, records, runStarted) && exitCode == core::Done) exitCode = core::OutputFailed;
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
