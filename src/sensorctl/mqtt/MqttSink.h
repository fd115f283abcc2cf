#pragma once

#include <cstdint>

#include "sensorctl/core/ReadingSink.h"

namespace cfg::mqtt {

// The MQTT sink as the monitor sees it: readings in, and what the broker side is doing.
struct BrokerStatus {
  bool connected = false;
  std::uint64_t dropped = 0;  // readings dropped from the queue so far (the bound)
};
class BrokerSink : public core::ReadingSink {
 public:
  virtual BrokerStatus Status() const = 0;
  // The port's availability as the broker should say it (issue 19: offline while the port is away).
  virtual void SetPortAvailable(bool available) = 0;
};

}  // namespace cfg::mqtt
