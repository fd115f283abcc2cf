#pragma once

#include <string>

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/core/Outcome.h"

namespace cfg::cli {

// Where a failure is told. A command's result goes to standard output and
// a failure's message to standard error; a summary is the one line a pass
// leaves on standard output, failed or not (a production line's log).
enum class FailureShown { OnStandardError, InTheSummary };

// A command's record: command, port, ok, exit_code, the command's own
// fields, error (the outcome's message).
core::Fields ResultFields(const std::string& command, const std::string& port, const core::Outcome& outcome,
                    const core::Fields& own);

// Shows how a command went and gives its exit code. Every command's record
// has the same fields whether it succeeded or not (so CSV columns hold):
// command, port, ok, exit_code, the command's own, error. In text, text is
// the line shown on success; a failure's line is its message. A record that
// cannot be written is told on standard error and gives OutputFailed (unless
// the command failed already: its code stays).
int ShowResult(const CommonOptions& options, const std::string& command, const std::string& port,
               const core::Outcome& outcome, const core::Fields& own, const std::string& text,
               FailureShown failure = FailureShown::OnStandardError);

// The same with a record of the command's own making (program's pass record).
int ShowRecord(const CommonOptions& options, const std::string& command, const core::Outcome& outcome,
               const core::Fields& fields, const std::string& text, FailureShown failure);

}  // namespace cfg::cli
