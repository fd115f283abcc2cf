#include "sensorctl/CommandResult.h"

#include <cstdio>

namespace cfg::cli {

int ShowResult(const CommonOptions& options, const std::string& command, const std::string& port,
               const Outcome& outcome, const Fields& own, const std::string& text,
               FailureShown failure) {
  Fields fields{{"command", command},
                {"port", port},
                {"ok", outcome.Ok()},
                {"exit_code", static_cast<int>(outcome.code)}};
  fields.insert(fields.end(), own.begin(), own.end());
  fields.emplace_back("error", outcome.message);

  const std::string failureLine = "sensorctl " + command + ": " + outcome.message;
  if (outcome.Ok()) {
    RecordWriter(stdout, options.format).Write(fields, text);
  } else if (failure == FailureShown::InTheSummary) {
    RecordWriter(stdout, options.format).Write(fields, failureLine);
  } else {
    std::fprintf(stderr, "%s\n", failureLine.c_str());
    if (options.format != Format::Text) RecordWriter(stdout, options.format).Write(fields, text);
  }
  return outcome.code;
}

}  // namespace cfg::cli
