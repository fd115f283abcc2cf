#pragma once

#include <cstdio>

#include "sensorctl/cli/LineOutput.h"
#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/program/PassView.h"

namespace cfg::program {

// Not on a terminal (a pipe, a file, a CI log): one line per port as it
// ends, then the summary. In text the line of PassLine and the summary on
// standard output; in JSON or CSV each port's record (PassRecordFields, as
// the report has it), and the summary on standard error, so that standard output
// holds records alone.
class PassLines : public PassView {
 public:
  PassLines(cli::LineOutput& out, std::FILE* notes, cli::Format format, const ProgramSettings& settings)
      : out_(out), notes_(notes), format_(format), settings_(settings), writer_(out, format) {}

  void StepStarted(std::size_t, const std::string&) override {}
  void Ended(std::size_t index, const PassRecord& record) override;
  int Finish(const std::vector<PassRecord>& records) override;

 private:
  cli::LineOutput& out_;
  std::FILE* notes_;
  cli::Format format_;
  ProgramSettings settings_;
  cli::RecordWriter writer_;
};

}  // namespace cfg::program
