#pragma once

#include "app/WindowEvent.h"
#include "control/SensorController.h"
#include "link/Pause.h"

namespace cfg {

// Where the loop's wake-ups come from: a queued event at once, else the
// platform blocks until a message of the thread arrives and handles it.
class EventSource {
 public:
  virtual ~EventSource() = default;
  virtual LoopWake WaitForEvent() = 0;
};

inline constexpr int AfterActionPauseMs = 50;

// Polls after every wake-up, the close request included; runs each control
// event's action, then pauses 50 ms and polls again. Returns on the close request.
void RunMainLoop(EventSource& events, LoopSteps& steps, Pause& pause);

}  // namespace cfg
