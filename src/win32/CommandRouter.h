#pragma once

#include <windows.h>

#include <cstdint>

#include "window/ControlIds.h"
#include "window/EventQueue.h"
#include "win32/ControlRecord.h"

namespace cfg {

// Event types of the focus hooks and of a drop-down list's selection change.
inline constexpr std::int32_t FocusGainedEvent = 14000;
inline constexpr std::int32_t FocusLostEvent = 14001;
inline constexpr std::int32_t ListSelectionEvent = 768;

// Turns what the controls report to the window into the control events the
// main loop takes, each marked with the window it came from.
class CommandRouter {
 public:
  CommandRouter(EventQueue& events, HWND parent) : events_(events), parent_(parent) {}

  // WM_COMMAND from a control (record: the control's, null for one the
  // window did not create): the event it raises, if any.
  void Route(const ControlRecord* record, HWND control, WORD code);
  void Raise(ControlId id, std::int32_t type);
  // The control goes: the events it raised and that still wait go too.
  void Discard(ControlId id);

  EventQueue& Events() { return events_; }

 private:
  EventQueue& events_;
  HWND parent_;
};

}  // namespace cfg
