#pragma once

#include <string>

#include "sensorctl/readings/ExitCode.h"

namespace cfg::cli {

// How one step went: Done, or the exit code of its failure and what to tell.
struct Outcome {
  ExitCode code = Done;
  std::string message;

  bool Ok() const { return code == Done; }
  static Outcome Failure(ExitCode code, std::string message) { return {code, std::move(message)}; }
};

}  // namespace cfg::cli
