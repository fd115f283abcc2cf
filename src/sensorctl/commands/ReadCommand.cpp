#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/commands/Commands.h"
#include "sensorctl/line/ControlEscapes.h"

namespace cfg::cli {

void AddReadCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* read = app.add_subcommand("read", "Reads the sensor's channel, period and temperature");
  read->footer(ExitCodesHelp);
  read->callback([&common, &exitCode] {
    Session session;
    SensorData data;
    Outcome outcome = OpenSession(common, session);
    if (outcome.Ok()) outcome = session.ExchangesOnLine().ReadData(data);
    const auto temperature = NumberOrNull(data.temperature);
    const std::string& raw = data.text;
    exitCode = ShowResult(
        common, "read", session.port, outcome,
        {{"channel", WholeNumberOrNull(data.channel)},
         {"period", WholeNumberOrNull(data.period)},
         {"temperature", temperature},
         {"raw", raw}},
        session.port + ": channel " + data.channel + ", period " + data.period +
            ", temperature " + TemperatureText(data.temperature, "unknown") +
            " (\"" + EscapeControls(raw) + "\")");
  });
}

}  // namespace cfg::cli
