#pragma once

#include <string>

#include "sensorctl/CommonOptions.h"
#include "sensorctl/OutputFormat.h"
#include "sensorctl/Outcome.h"

namespace cfg::cli {

// Shows how a command went and gives its exit code. Every command's record
// has the same fields whether it succeeded or not (so CSV columns hold):
// command, port, ok, exit_code, the command's own, error. Text goes to
// standard output on success; a failure's message always goes to standard
// error, and in JSON and CSV the record goes to standard output as well.
int ShowResult(const CommonOptions& options, const std::string& command, const std::string& port,
               const Outcome& outcome, const Fields& own, const std::string& successText);

}  // namespace cfg::cli
