#include "sensorctl/program/PassRecord.h"

#include "sensorctl/formats/ReadingJson.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::program {

namespace {

// Messages of the port itself begin with its name ("PORT: went away"); a
// line that begins with the port says it once.
std::string WithoutPort(const std::string& port, const std::string& message) {
  const std::string prefix = port + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

}  // namespace

core::Fields PassRecordFields(const PassRecord& record, const ProgramSettings& settings) {
  const ProgramPass& pass = record.pass;
  return {{"started", formats::IsoTimestamp(record.started, false)},
          {"ended", formats::IsoTimestamp(record.ended, false)},
          {"port", record.port},
          {"channel", settings.channel},
          {"period", settings.period},
          {"stored", pass.stored},
          {"read_channel", formats::WholeNumberOrNull(pass.readBack.channel)},
          {"read_period", formats::WholeNumberOrNull(pass.readBack.period)},
          {"temperature", formats::NumberOrNull(pass.readBack.temperature)},
          {"to_work", pass.toWork},
          {"result", record.Passed() ? "passed" : "failed"},
          {"failed_step", pass.failedStep},
          {"message", record.outcome.message},
          {"exit_code", static_cast<int>(record.outcome.code)}};
}

std::string AtStep(const std::string& step, const std::string& message) {
  return "at " + step + ": " + message;
}

std::string FailedAt(const std::string& step, const std::string& message) {
  return "failed " + AtStep(step, message);
}

std::string FailedStepText(const PassRecord& record) {
  return AtStep(record.pass.failedStep, WithoutPort(record.port, record.outcome.message));
}

std::string FailureText(const PassRecord& record) { return "failed " + FailedStepText(record); }

std::string PassLine(const PassRecord& record, const ProgramSettings& settings) {
  if (record.Passed()) return ProgrammedText(record.port, settings, record.pass);
  return record.port + ": " + FailureText(record);
}

std::string SummaryLine(const std::vector<PassRecord>& records) {
  std::size_t passed = 0;
  std::string failures;
  for (const PassRecord& record : records) {
    if (record.Passed()) {
      ++passed;
      continue;
    }
    const core::Outcome& outcome = record.outcome;
    const std::string& reason = outcome.reason.empty() ? outcome.message : outcome.reason;
    failures += (failures.empty() ? "" : "; ") + record.port + " " +
                AtStep(record.pass.failedStep, WithoutPort(record.port, reason));
  }
  const std::size_t failed = records.size() - passed;
  std::string line = std::to_string(passed) + " passed, " + std::to_string(failed) + " failed";
  return failures.empty() ? line : line + ": " + failures;
}

int RunExitCode(const std::vector<PassRecord>& records) {
  for (const PassRecord& record : records)
    if (!record.Passed()) return record.outcome.code;
  return core::Done;
}

}  // namespace cfg::program
