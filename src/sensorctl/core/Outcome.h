#pragma once

#include <string>
#include <utility>

#include "sensorctl/core/ExitCode.h"

namespace cfg::core {

// How one step went: Done, or the exit code of its failure and what to tell.
struct Outcome {
  ExitCode code = Done;
  std::string message;  // UTF-8, as every text in the tool
  // The message without the command's name, where a step already names it
  // (a bench's summary: "at store: the sensor answered "N"").
  std::string reason;

  bool Ok() const { return code == Done; }
  static Outcome Failure(ExitCode code, std::string message) {
    std::string reason = message;
    return {code, std::move(message), std::move(reason)};
  }
  static Outcome Failure(ExitCode code, std::string message, std::string reason) {
    return {code, std::move(message), std::move(reason)};
  }
};

// A failure of what the command line asked for (WrongUsage), saying what was wrong.
inline Outcome UsageFailure(std::string message) { return Outcome::Failure(WrongUsage, std::move(message)); }

}  // namespace cfg::core
