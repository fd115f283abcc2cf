#include "sensorctl/program/OnePortSummary.h"

#include "sensorctl/cli/CommandResult.h"

namespace cfg::cli {

int OnePortSummary::Finish(const std::vector<PassRecord>& records) {
  const PassRecord& record = records.front();
  // A port shows in the record once it was opened.
  const bool opened = record.pass.failedStep != "open" && record.pass.failedStep != "confirm";
  const std::string port = opened ? record.port : "";
  Outcome outcome = record.outcome;
  if (!outcome.Ok()) outcome.message = FailedAt(record.pass.failedStep, outcome.message);
  return ShowResult(common_, "program", port, outcome, ProgramOwnFields(record.pass, settings_),
                    ProgrammedText(port, settings_, record.pass),
                    // Wrong usage is no pass at all: it is told like every usage error.
                    outcome.code == WrongUsage ? FailureShown::OnStandardError : FailureShown::InTheSummary);
}

}  // namespace cfg::cli
