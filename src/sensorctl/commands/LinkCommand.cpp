#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/commands/Commands.h"

namespace cfg::cli {

void AddLinkCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* link = app.add_subcommand("link", "The link check: does the module answer on the port");
  link->footer(ExitCodesHelp);
  link->callback([&common, &exitCode] {
    Session session;
    Outcome outcome = OpenSession(common, session);
    if (outcome.Ok()) outcome = session.ExchangesOnLine().CheckLink();
    exitCode = ShowResult(common, "link", session.port, outcome, {},
                          session.port + ": the module answers the link check");
  });
}

}  // namespace cfg::cli
