#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "port/DeviceIdentity.h"
#include "port/LiveTerminal.h"
#include "port/ReportFiles.h"
#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/cli/ToWorkConfirmation.h"
#include "sensorctl/program/JunitReport.h"
#include "sensorctl/program/LiveBoard.h"
#include "sensorctl/program/PassLines.h"
#include "sensorctl/program/PassReport.h"
#include "sensorctl/program/ProgramCommand.h"
#include "sensorctl/program/ProgramPass.h"
#include "sensorctl/program/ProgramRun.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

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
  std::fprintf(stderr, "sensorctl program: %s\n", message.c_str());
  return WrongUsage;
}

// Wrong usage of several ports, told before anything is opened.
std::string PortsProblem(const std::vector<std::string>& ports, int expect) {
  if (expect > static_cast<int>(ports.size()))
    return "--expect " + std::to_string(expect) + " is more than the " +
           std::to_string(ports.size()) + " ports given";
  if (ports.size() < 2) return {};
  std::set<std::string> seen;
  for (const auto& port : ports) {
    if (port == "auto") return "--port auto cannot be one of several ports: name each port";
    if (!seen.insert(port).second) return "the port " + port + " is given twice";
  }
  // Two names of one device would be two passes on one module, and the
  // second would fail "busy" once the first had sent to it.
  std::map<std::string, std::string> nameOf;  // each device, by the first name given for it
  for (const auto& port : ports) {
    const std::string device = DeviceIdentity(port);
    if (device.empty()) continue;
    const auto [first, isNew] = nameOf.emplace(device, port);
    if (!isNew) return "--port " + first->second + " and --port " + port + " name the same device";
  }
  return {};
}

// The single port as program has always done it: --port auto included, and
// its one summary line.
PassRecord RunOnePort(const CommonOptions& common, const ProgramOptions& options, Session& session) {
  PassRecord record;
  record.started = SystemClock::now();
  record.outcome = OpenSession(common, session);
  if (!record.outcome.Ok()) {
    record.pass.failedStep = "open";
  } else {
    Exchanges exchanges = session.ExchangesOnLine();
    record.outcome = RunProgramSteps(exchanges, options.settings, record.pass);
  }
  record.port = session.port.empty() ? common.port : session.port;
  record.ended = SystemClock::now();
  return record;
}

int ShowOnePort(const CommonOptions& common, const ProgramOptions& options, const Session& session,
                const PassRecord& record) {
  Outcome outcome = record.outcome;
  if (!outcome.Ok()) outcome.message = FailedAt(record.pass.failedStep, outcome.message);
  return ShowResult(common, "program", session.port, outcome,
                    ProgramOwnFields(record.pass, options.settings),
                    ProgrammedText(session.port, options.settings, record.pass),
                    // Wrong usage is no pass at all: it is told like every usage error.
                    outcome.code == WrongUsage ? FailureShown::OnStandardError
                                               : FailureShown::InTheSummary);
}

std::unique_ptr<PassView> ViewOfRun(const CommonOptions& common, const ProgramOptions& options) {
  TerminalSize size;
  if (common.format == Format::Text && LiveTerminalOnStandardOutput(size) &&
      LiveBoard::Fits(common.ports.size(), size))
    return std::make_unique<LiveBoard>(stdout, common.ports, options.settings, size);
  return std::make_unique<PassLines>(*common.standardOutput, stderr, common.format, options.settings);
}

// The files, checked before anything is asked or sent: the report opened
// (its header checked), the JUnit file's folder writable.
std::string CheckFiles(const CommonOptions& common, const ProgramOptions& options,
                       std::unique_ptr<PassReport>& report) {
  std::string error;
  if (!options.reportPath.empty()) {
    report = PassReport::Open(options.reportPath, common.format, error);
    if (!report) return error;
  }
  if (!options.junitPath.empty() && !CanReplaceWholeFile(options.junitPath, error)) return error;
  return {};
}

// Each port's pass, its record kept as it ends; the exit code of the run.
int RunPasses(const CommonOptions& common, const ProgramOptions& options,
              const std::vector<std::string>& ports, const RecordKept& keep,
              std::vector<PassRecord>& records) {
  if (ports.size() == 1) {
    Session session;
    records.push_back(RunOnePort(common, options, session));
    keep(records.back());
    return ShowOnePort(common, options, session, records.back());
  }
  const auto view = ViewOfRun(common, options);
  records = ProgramPorts(ports, common.timing, options.settings, options.expect, *view, keep);
  view->Finish(records);
  int exitCode = RunExitCode(records);
  if (common.standardOutput->Failed()) {
    std::fprintf(stderr, "sensorctl program: %s\n", common.standardOutput->Failure().c_str());
    if (exitCode == Done) exitCode = OutputFailed;
  }
  return exitCode;
}

// The run's JUnit file, written whole or not at all.
bool JunitWritten(const ProgramOptions& options, const std::vector<PassRecord>& records,
                  SystemClock::time_point runStarted) {
  if (options.junitPath.empty()) return true;
  std::string error;
  if (ReplaceWholeFile(options.junitPath, JunitXml(records, options.settings, runStarted), error)) return true;
  std::fprintf(stderr, "sensorctl program: %s\n", error.c_str());
  return false;
}

int RunProgram(const CommonOptions& common, const ProgramOptions& options) {
  const std::vector<std::string> ports =
      common.ports.empty() ? std::vector<std::string>{common.port} : common.ports;
  if (const std::string problem = PortsProblem(ports, options.expect); !problem.empty())
    return UsageError(problem);
  std::unique_ptr<PassReport> report;
  if (const std::string problem = CheckFiles(common, options, report); !problem.empty())
    return UsageError(problem);
  // Asked once, before anything is sent, so that a script without --yes changes nothing.
  if (options.settings.toWork) {
    const Outcome consent = ConfirmToWork(options.yes);
    if (!consent.Ok() && ports.size() > 1) return UsageError(FailedAt("confirm", consent.message));
    if (!consent.Ok()) {
      // One port: told as program has always told it, with its record in JSON or CSV.
      PassRecord refused;
      refused.pass.failedStep = "confirm";
      refused.outcome = consent;
      return ShowOnePort(common, options, Session{}, refused);
    }
  }

  const auto runStarted = SystemClock::now();
  bool recordsWhole = true;
  const RecordKept keep = [&](const PassRecord& record) {
    if (report && !report->Append(record, options.settings)) recordsWhole = false;
  };
  std::vector<PassRecord> records;
  int exitCode = RunPasses(common, options, ports, keep, records);
  // A quality record that is lost fails a run that would otherwise pass.
  if (!recordsWhole) {
    std::fprintf(stderr, "sensorctl program: %s (a record is missing)\n", report->Failure().c_str());
    if (exitCode == Done) exitCode = OutputFailed;
  }
  if (!JunitWritten(options, records, runStarted) && exitCode == Done) exitCode = OutputFailed;
  return exitCode;
}

}  // namespace

void AddProgramCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* program = app.add_subcommand(
      "program",
      "The production-line pass: link, set, [store,] read back and compare, [to work]; "
      "on several ports at once with --port given for each");
  program->footer(std::string(ExitCodesHelp) +
                  "With several ports: 0 when every port passed, otherwise the code of the first "
                  "failed port in the order given.\n");
  auto options = std::make_shared<ProgramOptions>();  // lives as long as the callback
  AddParameterOptions(*program, options->settings.channel, options->settings.period);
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
  program->callback([&common, &exitCode, options] { exitCode = RunProgram(common, *options); });
}

}  // namespace cfg::cli
