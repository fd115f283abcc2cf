#include "window/MainLoop.h"

namespace cfg {

void RunMainLoop(EventSource& events, LoopSteps& steps, Pause& pause) {
  for (;;) {
    const LoopWake wake = events.WaitForEvent();
    steps.PollResponses();
    const auto* event = std::get_if<WindowEvent>(&wake);
    if (!event) continue;
    if (event->kind == EventKind::ControlEvent) {
      steps.HandleControlEvent(event->data);
      pause(AfterActionPauseMs);
      steps.PollResponses();
    } else if (event->kind == EventKind::CloseEvent) {
      return;
    }
  }
}

}  // namespace cfg
