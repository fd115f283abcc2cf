#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "window/WindowEvent.h"

namespace cfg {

// First-in first-out events of the window thread. An event equal in all
// fields to the newest one still waiting is dropped, and nothing is added
// while suppression is on. Single-threaded: no lock.
class EventQueue {
 public:
  void Add(const WindowEvent& event);
  std::optional<WindowEvent> Take();

  void Suppress() { ++suppression_; }
  void Resume() {
    if (suppression_ > 0) --suppression_;
  }
  bool IsSuppressed() const { return suppression_ > 0; }

  // Drops the waiting control events of one control (it is being destroyed).
  void DiscardControlEvents(std::int32_t control);
  // Drops the waiting events of one window (it is being destroyed).
  void DiscardWindowEvents(std::uintptr_t window);

  std::size_t Size() const { return events_.size(); }

 private:
  std::deque<WindowEvent> events_;
  int suppression_ = 0;
};

}  // namespace cfg
