#pragma once

namespace cfg {

// What the platform offers for timed waits.
class SystemTimer {
 public:
  virtual ~SystemTimer() = default;
  // Raises the system timer resolution to 1 ms for the rest of the process.
  virtual void RaiseResolution() = 0;
  virtual void Sleep(int milliseconds) = 0;
};

}  // namespace cfg
