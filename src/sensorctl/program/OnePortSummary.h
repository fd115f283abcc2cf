#pragma once

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/program/PassView.h"

namespace cfg::program {

// A run on one port, as program has always shown it: no progress, and one
// record at the end, its summary line in text, or the failure on standard
// error where the pass never began (wrong usage).
class OnePortSummary : public PassView {
 public:
  OnePortSummary(const cli::CommonOptions& common, const ProgramSettings& settings)
      : common_(common), settings_(settings) {}

  void StepStarted(std::size_t, const std::string&) override {}
  void Ended(std::size_t, const PassRecord&) override {}
  int Finish(const std::vector<PassRecord>& records) override;

 private:
  const cli::CommonOptions& common_;
  ProgramSettings settings_;
};

}  // namespace cfg::program
