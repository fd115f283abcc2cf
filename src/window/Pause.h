#pragma once

#include "window/SystemTimer.h"

namespace cfg {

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
