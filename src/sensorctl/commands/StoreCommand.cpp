#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/commands/Commands.h"

namespace cfg::cli {

void AddStoreCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* store = app.add_subcommand("store", "Stores the sensor's parameters in its EEPROM");
  store->footer(ExitCodesHelp);
  store->callback([&common, &exitCode] {
    Session session;
    Outcome outcome = OpenSession(common, session);
    if (outcome.Ok()) outcome = session.ExchangesOnLine().Store();
    exitCode = ShowResult(common, "store", session.port, outcome, {},
                          session.port + ": stored in the sensor's EEPROM");
  });
}

}  // namespace cfg::cli
