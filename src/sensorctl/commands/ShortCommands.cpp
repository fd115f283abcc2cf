#include "sensorctl/commands/ShortCommands.h"

#include <memory>
#include <string>

#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/cli/ToWorkConfirmation.h"
#include "sensorctl/commands/PortsCommand.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/line/ControlEscapes.h"

namespace cfg::commands {

namespace {

// What a command's options give it (each command uses its own few).
struct Values {
  int channel = 0, period = 0;  // set
  std::string direction;        // adjust
  int steps = 1;
  bool yes = false;  // to-work
};

// What the exchanges brought back, for the record.
struct Progress {
  line::SensorData data;     // read
  int stepsDone = 0;   // adjust
};

// How the command went, as its record shows it.
struct Shown {
  core::Fields own;        // the command's own fields, the same whether it succeeded or not
  std::string text;  // the line shown on success
};

struct ShortCommand {
  const char* name;
  const char* help;
  void (*addOptions)(CLI::App& command, Values& values);     // null: none but the common ones
  core::Outcome (*beforeOpening)(const Values& values);            // null: nothing to ask first
  core::Outcome (*exchange)(line::Exchanges& line, const Values& values, Progress& progress);
  Shown (*shown)(const std::string& port, const Values& values, const Progress& progress);
};

void AddAdjustOptions(CLI::App& command, Values& values) {
  command.add_option("direction", values.direction, "up or down")
      ->required()
      ->check(CLI::IsMember({"up", "down"}));
  command.add_option("--steps", values.steps, "K: this many steps, each one answered")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
}

core::Outcome AdjustSteps(line::Exchanges& line, const Values& values, Progress& progress) {
  core::Outcome outcome;
  for (; progress.stepsDone < values.steps; ++progress.stepsDone)
    if (outcome = line.Adjust(values.direction == "up"); !outcome.Ok()) break;
  return outcome;
}

Shown ReadShown(const std::string& port, const Values&, const Progress& progress) {
  const line::SensorData& data = progress.data;
  return {{{"channel", formats::WholeNumberOrNull(data.channel)},
           {"period", formats::WholeNumberOrNull(data.period)},
           {"temperature", formats::NumberOrNull(data.temperature)},
           {"raw", data.text}},
          port + ": channel " + data.channel + ", period " + data.period + ", temperature " +
              cli::TemperatureText(data.temperature, "unknown") + " (\"" + line::EscapeControls(data.text) + "\")"};
}

// Name, help, options, the question first, the exchange and the record.
const ShortCommand ShortCommandTable[] = {
    {"link", "The link check: does the module answer on the port", nullptr, nullptr,
     [](line::Exchanges& line, const Values&, Progress&) { return line.CheckLink(); },
     [](const std::string& port, const Values&, const Progress&) {
       return Shown{{}, port + ": the module answers the link check"};
     }},
    {"set", "Sends a channel and a sending period to the sensor",
     [](CLI::App& command, Values& values) { cli::AddParameterOptions(command, values.channel, values.period); },
     nullptr,
     [](line::Exchanges& line, const Values& values, Progress&) { return line.SetParameters(values.channel, values.period); },
     [](const std::string& port, const Values& values, const Progress&) {
       return Shown{{{"channel", values.channel}, {"period", values.period}},
                    port + ": channel " + std::to_string(values.channel) + ", period " +
                        std::to_string(values.period) + " sent; the sensor has them"};
     }},
    {"adjust", "Steps the sensor's temperature correction up or down", AddAdjustOptions, nullptr, AdjustSteps,
     [](const std::string& port, const Values& values, const Progress& progress) {
       const int done = progress.stepsDone;
       return Shown{{{"direction", values.direction}, {"steps", values.steps}, {"steps_done", done}},
                    port + ": correction " + values.direction + " by " + std::to_string(done) +
                        (done == 1 ? " step" : " steps")};
     }},
    {"store", "Stores the sensor's parameters in its EEPROM", nullptr, nullptr,
     [](line::Exchanges& line, const Values&, Progress&) { return line.Store(); },
     [](const std::string& port, const Values&, const Progress&) {
       return Shown{{}, port + ": stored in the sensor's EEPROM"};
     }},
    {"read", "Reads the sensor's channel, period and temperature", nullptr, nullptr,
     [](line::Exchanges& line, const Values&, Progress& progress) { return line.ReadData(progress.data); }, ReadShown},
    {"to-work", "Takes the sensor out of programming mode into operating mode (asks first)",
     [](CLI::App& command, Values& values) { command.add_flag("--yes,-y", values.yes, "do not ask: for scripts"); },
     // Asked before the port opens: nothing is sent unless the answer is yes.
     [](const Values& values) { return cli::ConfirmToWork(values.yes); },
     [](line::Exchanges& line, const Values&, Progress&) { return line.ReturnToWork(); },
     [](const std::string& port, const Values&, const Progress&) {
       return Shown{{}, port + ": " + cli::ToWorkDoneText};
     }},
};

// One exchange on a session: the port opened, the command's exchange, its
// record shown, its exit code given.
int RunOnSession(const cli::CommonOptions& common, const ShortCommand& command, const Values& values) {
  if (command.beforeOpening) {
    const core::Outcome asked = command.beforeOpening(values);
    if (!asked.Ok()) return cli::ShowResult(common, command.name, common.port, asked, {}, "");
  }
  Progress progress;
  core::Expected<cli::Session> session = cli::OpenSession(common);
  core::Outcome outcome = session.Failure();
  if (session) {
    line::Exchanges line = session->ExchangesOnLine();
    outcome = command.exchange(line, values, progress);
  }
  const std::string port = session ? session->port : std::string();  // none opened: none named
  const Shown shown = command.shown(port, values, progress);
  return cli::ShowResult(common, command.name, port, outcome, shown.own, shown.text);
}

}  // namespace

void AddShortCommands(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands) {
  AddPortsCommand(app, common, commands);
  for (const ShortCommand& row : ShortCommandTable) {
    CLI::App* command = app.add_subcommand(row.name, row.help);
    command->footer(core::ExitCodesHelp);
    // The values live as long as the run, which the table keeps.
    auto values = std::make_shared<Values>();
    if (row.addOptions) row.addOptions(*command, *values);
    commands.Add(command, [&common, &row, values] { return RunOnSession(common, row, *values); });
  }
}

}  // namespace cfg::commands
