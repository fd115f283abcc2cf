#include <memory>

#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/ParameterChecks.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/commands/Commands.h"

namespace cfg::cli {

void AddSetCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* set = app.add_subcommand("set", "Sends a channel and a sending period to the sensor");
  set->footer(ExitCodesHelp);
  // The values live as long as the callback, which the command owns.
  struct Values {
    int channel = 0, period = 0;
  };
  auto values = std::make_shared<Values>();
  AddParameterOptions(*set, values->channel, values->period);
  set->callback([&common, &exitCode, values] {
    const int channel = values->channel, period = values->period;
    Session session;
    Outcome outcome = OpenSession(common, session);
    if (outcome.Ok()) outcome = session.ExchangesOnLine().SetParameters(channel, period);
    exitCode = ShowResult(common, "set", session.port, outcome,
                          {{"channel", channel}, {"period", period}},
                          session.port + ": channel " + std::to_string(channel) + ", period " +
                              std::to_string(period) + " sent; the sensor has them");
  });
}

}  // namespace cfg::cli
