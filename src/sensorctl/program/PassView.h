#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sensorctl/program/PassRecord.h"

namespace cfg::program {

// What the operator sees of a run on one port or several. Each port's thread
// tells its progress; the run calls one method at a time.
class PassView {
 public:
  virtual ~PassView() = default;
  // The port at index began this step ("open", "link", "set", ...).
  virtual void StepStarted(std::size_t index, const std::string& step) = 0;
  // The port at index is done.
  virtual void Ended(std::size_t index, const PassRecord& record) = 0;
  // Every port is done: the summary, and the run's exit code as what was
  // shown leaves it (a record standard output refused fails a passed run).
  virtual int Finish(const std::vector<PassRecord>& records) = 0;
};

}  // namespace cfg::program
