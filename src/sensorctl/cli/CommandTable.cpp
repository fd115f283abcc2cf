#include "sensorctl/cli/CommandTable.h"

#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

int CommandTable::RunGiven() const {
  for (const auto& [command, run] : commands_)
    if (command->parsed()) return run();
  return core::Done;
}

}  // namespace cfg::cli
