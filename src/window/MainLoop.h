#pragma once

#include "window/EventSource.h"
#include "window/LoopSteps.h"
#include "window/Pause.h"
#include "window/WindowEvent.h"

namespace cfg {

inline constexpr int AfterActionPauseMs = 50;

// Polls after every wake-up, the close request included; runs each control
// event's action, then pauses 50 ms and polls again. Returns on the close request.
void RunMainLoop(EventSource& events, LoopSteps& steps, Pause& pause);

}  // namespace cfg
