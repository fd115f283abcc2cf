#include "sensorctl/program/PassLines.h"

#include "sensorctl/cli/CommandResult.h"

namespace cfg::cli {

Fields ProgramOwnFields(const ProgramPass& pass, const ProgramSettings& settings) {
  return {{"failed_step", pass.failedStep},
          {"channel", settings.channel},
          {"period", settings.period},
          {"stored", pass.stored},
          {"read_channel", pass.readBack.channel},
          {"read_period", pass.readBack.period},
          {"temperature", NumberOrNull(pass.readBack.temperature)},
          {"to_work", pass.toWork}};
}

Fields ProgramResultFields(const PassRecord& record, const ProgramSettings& settings) {
  const std::string error =
      record.Passed() ? "" : FailedAt(record.pass.failedStep, record.outcome.message);
  return ResultFields("program", record.port, Outcome{record.outcome.code, error, {}},
                      ProgramOwnFields(record.pass, settings));
}

void PassLines::Ended(std::size_t, const PassRecord& record) {
  writer_.Write(ProgramResultFields(record, settings_), PassLine(record, settings_));
}

void PassLines::Finish(const std::vector<PassRecord>& records) {
  const std::string summary = SummaryLine(records);
  // A summary that standard output refused is still told (the run's code says 8).
  if (format_ != Format::Text || !out_.Write(summary)) {
    std::fprintf(notes_, "%s\n", summary.c_str());
    std::fflush(notes_);
  }
}

}  // namespace cfg::cli
