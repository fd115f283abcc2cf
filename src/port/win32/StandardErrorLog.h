#pragma once

#include <string>
#include <thread>

#include "port/win32/EventLog.h"
#include "port/win32/KernelHandles.h"

namespace cfg {

// Standard error into the Event Log, a line an event, for a process that
// has no console (a service): what it writes there is what it has to say.
// Standard input and output read and write nothing (the readings a service
// writes to standard output are dropped; --output keeps them).
class StandardErrorLog {
 public:
  explicit StandardErrorLog(const EventLog& log);
  ~StandardErrorLog();
  StandardErrorLog(const StandardErrorLog&) = delete;
  StandardErrorLog& operator=(const StandardErrorLog&) = delete;

  // Every line written so far is in the log; standard error writes nothing from now on.
  void Finish();
  // The last line that went to the log.
  std::string LastLine() const { return lastLine_; }

 private:
  void Forward(UniqueHandle pipe);

  const EventLog& log_;
  std::thread reader_;
  std::string lastLine_;
};

}  // namespace cfg
