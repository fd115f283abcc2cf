#pragma once

#include "window/EventQueue.h"

namespace cfg {

// Keeps the program's own change to a control from coming back as an event.
class SuppressedEvents {
 public:
  explicit SuppressedEvents(EventQueue& queue) : queue_(queue) { queue_.Suppress(); }
  ~SuppressedEvents() { queue_.Resume(); }
  SuppressedEvents(const SuppressedEvents&) = delete;
  SuppressedEvents& operator=(const SuppressedEvents&) = delete;

 private:
  EventQueue& queue_;
};

}  // namespace cfg
