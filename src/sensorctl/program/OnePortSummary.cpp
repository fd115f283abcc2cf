#include "sensorctl/program/OnePortSummary.h"

#include "sensorctl/cli/CommandResult.h"

namespace cfg::program {

int OnePortSummary::Finish(const std::vector<PassRecord>& records) {
  const PassRecord& record = records.front();
  // A port shows in the record once it was opened.
  const bool opened = record.pass.failedStep != "open" && record.pass.failedStep != "confirm";
  const std::string port = opened ? record.port : "";
  core::Outcome outcome = record.outcome;
  if (!outcome.Ok()) outcome.message = FailedAt(record.pass.failedStep, outcome.message);
  // The record is the one the report keeps.
  return cli::ShowRecord(common_, "program", outcome, PassRecordFields(record, settings_),
                    ProgrammedText(port, settings_, record.pass),
                    // Wrong usage is no pass at all: it is told like every usage error.
                    outcome.code == core::WrongUsage ? cli::FailureShown::OnStandardError : cli::FailureShown::InTheSummary);
}

}  // namespace cfg::program
