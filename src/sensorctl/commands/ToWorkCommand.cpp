#include <memory>

#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/cli/ToWorkConfirmation.h"
#include "sensorctl/commands/Commands.h"

namespace cfg::cli {

void AddToWorkCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* toWork = app.add_subcommand(
      "to-work", "Takes the sensor out of programming mode into operating mode (asks first)");
  toWork->footer(ExitCodesHelp);
  auto yes = std::make_shared<bool>(false);  // lives as long as the callback
  toWork->add_flag("--yes,-y", *yes, "do not ask: for scripts");
  toWork->callback([&common, &exitCode, yes] {
    // Asked before the port opens: nothing is sent unless the answer is yes.
    const Outcome consent = ConfirmToWork(*yes);
    if (!consent.Ok()) {
      exitCode = ShowResult(common, "to-work", common.port, consent, {}, "");
      return;
    }
    Session session;
    Outcome outcome = OpenSession(common, session);
    if (outcome.Ok()) outcome = session.ExchangesOnLine().ReturnToWork();
    exitCode = ShowResult(common, "to-work", session.port, outcome, {},
                          session.port + ": " + ToWorkDoneText);
  });
}

}  // namespace cfg::cli
