#include "sensorctl/PassLines.h"

namespace cfg::cli {

Fields ProgramResultFields(const PassRecord& record, const ProgramSettings& settings) {
  const ProgramPass& pass = record.pass;
  const std::string error =
      record.Passed() ? "" : "failed at " + pass.failedStep + ": " + record.outcome.message;
  return {{"command", "program"},
          {"port", record.port},
          {"ok", record.Passed()},
          {"exit_code", static_cast<int>(record.outcome.code)},
          {"failed_step", pass.failedStep},
          {"channel", settings.channel},
          {"period", settings.period},
          {"stored", pass.stored},
          {"read_channel", pass.readBack.channel},
          {"read_period", pass.readBack.period},
          {"temperature", NumberOrNull(pass.readBack.temperature)},
          {"to_work", pass.toWork},
          {"error", error}};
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
