#include "sensorctl/cli/ToWorkConfirmation.h"

#include "sensorctl/cli/YesNoQuestion.h"

namespace cfg::cli {

core::Outcome ConfirmToWork(bool yes) {
  if (yes) return {};
  const auto answer = AskOnTerminal(ToWorkQuestion);
  if (!answer)
    return core::Outcome::Failure(core::WrongUsage,
                            "to-work needs --yes when standard input is not a terminal");
  if (!*answer) return core::Outcome::Failure(core::WrongUsage, "not confirmed; nothing sent");
  return {};
}

}  // namespace cfg::cli
