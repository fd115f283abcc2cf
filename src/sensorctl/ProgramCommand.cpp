#include <memory>

#include <string>

#include "sensorctl/CommandResult.h"
#include "sensorctl/Commands.h"
#include "sensorctl/ParameterChecks.h"
#include "sensorctl/Session.h"
#include "sensorctl/ToWorkConfirmation.h"

namespace cfg::cli {

namespace {

struct ProgramOptions {
  int channel = 0;
  int period = 0;
  bool store = false;
  bool toWork = false;
  bool yes = false;
};

// What the pass got to, for its one summary line.
struct ProgramPass {
  std::string failedStep;
  bool stored = false;
  bool toWork = false;
  SensorData readBack;
};

Outcome RunSteps(const CommonOptions& common, const ProgramOptions& options, Session& session,
                 ProgramPass& pass) {
  // A failed step names itself and ends the pass with its own exit code.
  auto step = [&pass](const char* name, Outcome outcome) {
    if (!outcome.Ok()) pass.failedStep = name;
    return outcome;
  };
  // Asked before anything is sent, so that a script without --yes changes nothing.
  Outcome outcome = options.toWork ? step("confirm", ConfirmToWork(options.yes)) : Outcome{};
  if (!outcome.Ok()) return outcome;
  outcome = step("open", OpenSession(common, session));
  if (!outcome.Ok()) return outcome;
  Exchanges sensor = session.Sensor();
  if (!(outcome = step("link", sensor.CheckLink())).Ok()) return outcome;
  if (!(outcome = step("set", sensor.SetParameters(options.channel, options.period))).Ok())
    return outcome;
  if (options.store) {
    if (!(outcome = step("store", sensor.Store())).Ok()) return outcome;
    pass.stored = true;
  }
  if (!(outcome = step("read-back", sensor.ReadData(pass.readBack))).Ok()) return outcome;
  const std::string channel = std::to_string(options.channel), period = std::to_string(options.period);
  if (pass.readBack.channel != channel || pass.readBack.period != period)
    return step("read-back",
                Outcome::Failure(ReadBackDiffers,
                                 "read-back differs: set channel " + channel + ", period " + period +
                                     "; the sensor holds channel \"" + pass.readBack.channel +
                                     "\", period \"" + pass.readBack.period + "\""));
  if (options.toWork) {
    if (!(outcome = step("to-work", sensor.ReturnToWork())).Ok()) return outcome;
    pass.toWork = true;
  }
  return outcome;
}

int RunProgram(const CommonOptions& common, const ProgramOptions& options) {
  Session session;
  ProgramPass pass;
  Outcome outcome = RunSteps(common, options, session, pass);
  if (!outcome.Ok()) outcome.message = "failed at " + pass.failedStep + ": " + outcome.message;
  const auto temperature = NumberOrNull(pass.readBack.temperature);
  std::string text = session.port + ": programmed: channel " + std::to_string(options.channel) +
                     ", period " + std::to_string(options.period) +
                     (pass.stored ? ", stored" : "") + ", read back" +
                     (pass.readBack.temperature ? " (" + TemperatureText(pass.readBack.temperature, "") + ")" : "") +
                     (pass.toWork ? ", in operating mode" : "");
  return ShowResult(common, "program", session.port, outcome,
                    {{"failed_step", pass.failedStep},
                     {"channel", options.channel},
                     {"period", options.period},
                     {"stored", pass.stored},
                     {"read_channel", pass.readBack.channel},
                     {"read_period", pass.readBack.period},
                     {"temperature", temperature},
                     {"to_work", pass.toWork}},
                    text,
                    // Wrong usage is no pass at all: it is told like every usage error.
                    outcome.code == WrongUsage ? FailureShown::OnStandardError
                                               : FailureShown::InTheSummary);
}

}  // namespace

void AddProgramCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* program = app.add_subcommand(
      "program", "The production-line pass: link, set, [store,] read back and compare, [to work]");
  program->footer(ExitCodesHelp);
  auto options = std::make_shared<ProgramOptions>();  // lives as long as the callback
  AddParameterOptions(*program, options->channel, options->period);
  program->add_flag("--store", options->store, "store the parameters in the sensor's EEPROM");
  program->add_flag("--to-work", options->toWork, "at the end, take the sensor to operating mode");
  program->add_flag("--yes,-y", options->yes, "do not ask before --to-work: for scripts");
  program->callback([&common, &exitCode, options] { exitCode = RunProgram(common, *options); });
}

}  // namespace cfg::cli
