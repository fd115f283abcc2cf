#pragma once

#include <cstdint>
#include <variant>

namespace cfg {

enum class EventKind : std::int32_t {
  ControlEvent = 1,
  CloseEvent,
  Menu,
  Activate,
  Deactivate,
  Move,
  Minimize,
  Maximize,
  Restore,
  Size,
  Repaint,
  Timer,
  LeftClick,
  LeftDoubleClick,
  RightClick,
};

// One queued window event. `window` is the raising window's handle as a number.
struct WindowEvent {
  EventKind kind;
  std::int32_t data;       // ControlEvent: the control identifier
  std::uintptr_t window;
  std::int32_t eventType;  // ControlEvent: the notification kind

  friend bool operator==(const WindowEvent& a, const WindowEvent& b) {
    return a.kind == b.kind && a.data == b.data && a.window == b.window &&
           a.eventType == b.eventType;
  }
};

// A wake-up with no queued event: the platform handled a message of its own.
struct PlainWakeUp {
  std::uint32_t message;
};

// What WaitForEvent returns; a wake-up is never taken for a control or close event.
using LoopWake = std::variant<PlainWakeUp, WindowEvent>;

}  // namespace cfg
