#include <memory>

#include "sensorctl/cli/CommandResult.h"
#include "sensorctl/cli/Session.h"
#include "sensorctl/commands/Commands.h"

namespace cfg::cli {

void AddAdjustCommand(CLI::App& app, const CommonOptions& common, int& exitCode) {
  CLI::App* adjust =
      app.add_subcommand("adjust", "Steps the sensor's temperature correction up or down");
  adjust->footer(ExitCodesHelp);
  // The values live as long as the callback, which the command owns.
  struct Values {
    std::string direction;
    int steps = 1;
  };
  auto values = std::make_shared<Values>();
  adjust->add_option("direction", values->direction, "up or down")
      ->required()
      ->check(CLI::IsMember({"up", "down"}));
  adjust->add_option("--steps", values->steps, "K: this many steps, each one answered")
      ->check(CLI::Range(1, 1000))
      ->capture_default_str();
  adjust->callback([&common, &exitCode, values] {
    const std::string& direction = values->direction;
    const int steps = values->steps;
    Session session;
    Outcome outcome = OpenSession(common, session);
    int done = 0;
    for (; outcome.Ok() && done < steps; ++done) {
      outcome = session.ExchangesOnLine().Adjust(direction == "up");
      if (!outcome.Ok()) break;
    }
    exitCode = ShowResult(common, "adjust", session.port, outcome,
                          {{"direction", direction}, {"steps", steps}, {"steps_done", done}},
                          session.port + ": correction " + direction + " by " +
                              std::to_string(done) + (done == 1 ? " step" : " steps"));
  });
}

}  // namespace cfg::cli
