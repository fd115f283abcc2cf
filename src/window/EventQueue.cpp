#include "window/EventQueue.h"

#include <algorithm>

namespace cfg {

void EventQueue::Add(const WindowEvent& event) {
  if (suppression_ > 0) return;
  if (!events_.empty() && events_.back() == event) return;
  events_.push_back(event);
}

std::optional<WindowEvent> EventQueue::Take() {
  if (events_.empty()) return std::nullopt;
  WindowEvent oldest = events_.front();
  events_.pop_front();
  return oldest;
}

void EventQueue::DiscardControlEvents(std::int32_t control) {
  events_.erase(std::remove_if(events_.begin(), events_.end(),
                               [control](const WindowEvent& e) {
                                 return e.kind == EventKind::ControlEvent && e.data == control;
                               }),
                events_.end());
}

void EventQueue::DiscardWindowEvents(std::uintptr_t window) {
  events_.erase(std::remove_if(events_.begin(), events_.end(),
                               [window](const WindowEvent& e) { return e.window == window; }),
                events_.end());
}

}  // namespace cfg
