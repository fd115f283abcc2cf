#pragma once

#include "sensorctl/http/MetricsSnapshot.h"

namespace cfg::http {

// The monitor's state as the site asks for it at each request, from the
// server's thread.
class LiveState {
 public:
  virtual ~LiveState() = default;
  virtual MetricsSnapshot Snapshot() const = 0;
};

}  // namespace cfg::http
