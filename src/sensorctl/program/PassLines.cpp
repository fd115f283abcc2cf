#include "sensorctl/program/PassLines.h"

#include <cstdio>

#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"

namespace cfg::program {

void PassLines::Ended(std::size_t, const PassRecord& record) {
  writer_.Write(PassRecordFields(record, settings_), PassLine(record, settings_));
}

int PassLines::Finish(const std::vector<PassRecord>& records) {
  const std::string summary = SummaryLine(records);
  // A summary that standard output refused is still told (the run's code says 8).
  if (format_ != cli::Format::Text || !out_.Write(summary)) {
    std::fprintf(notes_, "%s\n", summary.c_str());
    std::fflush(notes_);
  }
  int code = RunExitCode(records);
  if (out_.Failed()) {
    core::Notice("program", out_.Failure());
    if (code == core::Done) code = core::OutputFailed;
  }
  return code;
}

}  // namespace cfg::program
