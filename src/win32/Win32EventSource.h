#pragma once

#include "window/EventQueue.h"
#include "window/MainLoop.h"
#include "win32/ConfiguratorWindow.h"

namespace cfg {

// A queued event at once; otherwise blocks for the thread's next message,
// turns Alt+F4 into the window's close, translates Tab and Shift+Tab for the
// window, and dispatches the rest.
class Win32EventSource : public EventSource {
 public:
  Win32EventSource(EventQueue& events, ConfiguratorWindow& window)
      : events_(events), window_(window) {}

  LoopWake WaitForEvent() override;

 private:
  EventQueue& events_;
  ConfiguratorWindow& window_;
};

}  // namespace cfg
