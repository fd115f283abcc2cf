#include "sensorctl/cli/CommandResult.h"

#include "sensorctl/core/Notice.h"

namespace cfg::cli {

core::Fields ResultFields(const std::string& command, const std::string& port, const core::Outcome& outcome,
                    const core::Fields& own) {
  core::Fields fields{{"command", command},
                {"port", port},
                {"ok", outcome.Ok()},
                {"exit_code", static_cast<int>(outcome.code)}};
  fields.insert(fields.end(), own.begin(), own.end());
  fields.emplace_back("error", outcome.message);
  return fields;
}

int ShowResult(const CommonOptions& options, const std::string& command, const std::string& port,
               const core::Outcome& outcome, const core::Fields& own, const std::string& text,
               FailureShown failure) {
  return ShowRecord(options, command, outcome, ResultFields(command, port, outcome, own), text,
                    failure);
}

int ShowRecord(const CommonOptions& options, const std::string& command, const core::Outcome& outcome,
               const core::Fields& fields, const std::string& text, FailureShown failure) {
  const std::string failureLine = "sensorctl " + command + ": " + outcome.message;  // the summary's line
  LineOutput& out = *options.standardOutput;
  RecordWriter writer(out, options.format);
  bool written = true;
  if (outcome.Ok()) {
    written = writer.Write(fields, text);
  } else if (failure == FailureShown::InTheSummary) {
    written = writer.Write(fields, failureLine);
    // The summary is lost: the failure is still told.
    if (!written) core::Notice(command, outcome.message);
  } else {
    core::Notice(command, outcome.message);
    if (options.format != Format::Text) written = writer.Write(fields, text);
  }
  if (written) return outcome.code;
  core::Notice(command, out.Failure());
  // A command that failed for its own reason keeps that reason's code.
  return outcome.Ok() ? core::OutputFailed : outcome.code;
}

}  // namespace cfg::cli
