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

// The system's only timed wait. Its first use raises the timer resolution;
// nothing lowers it again.
class Pause {
 public:
  explicit Pause(SystemTimer& timer) : timer_(timer) {}

  void operator()(int milliseconds) {
    if (!resolutionRaised_) {
      timer_.RaiseResolution();
      resolutionRaised_ = true;
    }
    timer_.Sleep(milliseconds);
  }

 private:
  SystemTimer& timer_;
  bool resolutionRaised_ = false;
};

}  // namespace cfg
