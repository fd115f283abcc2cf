#include "sensorctl/cli/CommandResult.h"

#include <cstdio>

namespace cfg::cli {

Fields ResultFields(const std::string& command, const std::string& port, const Outcome& outcome,
                    const Fields& own) {
  Fields fields{{"command", command},
                {"port", port},
                {"ok", outcome.Ok()},
                {"exit_code", static_cast<int>(outcome.code)}};
  fields.insert(fields.end(), own.begin(), own.end());
  fields.emplace_back("error", outcome.message);
  return fields;
}

int ShowResult(const CommonOptions& options, const std::string& command, const std::string& port,
               const Outcome& outcome, const Fields& own, const std::string& text,
               FailureShown failure) {
  return ShowRecord(options, command, outcome, ResultFields(command, port, outcome, own), text,
                    failure);
}

int ShowRecord(const CommonOptions& options, const std::string& command, const Outcome& outcome,
               const Fields& fields, const std::string& text, FailureShown failure) {
  const std::string failureLine = "sensorctl " + command + ": " + outcome.message;
  LineOutput& out = *options.standardOutput;
  RecordWriter writer(out, options.format);
  bool written = true;
  if (outcome.Ok()) {
    written = writer.Write(fields, text);
  } else if (failure == FailureShown::InTheSummary) {
    written = writer.Write(fields, failureLine);
    // The summary is lost: the failure is still told.
    if (!written) std::fprintf(stderr, "%s\n", failureLine.c_str());
  } else {
    std::fprintf(stderr, "%s\n", failureLine.c_str());
    if (options.format != Format::Text) written = writer.Write(fields, text);
  }
  if (written) return outcome.code;
  std::fprintf(stderr, "sensorctl %s: %s\n", command.c_str(), out.Failure().c_str());
  // A command that failed for its own reason keeps that reason's code.
  return outcome.Ok() ? OutputFailed : outcome.code;
}

}  // namespace cfg::cli
