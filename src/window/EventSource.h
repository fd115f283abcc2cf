#pragma once

#include "window/WindowEvent.h"

namespace cfg {

// Where the loop's wake-ups come from: a queued event at once, else the
// platform blocks until a message of the thread arrives and handles it.
class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual LoopWake WaitForEvent() = 0;
};

}  // namespace cfg
