#pragma once

#include "sensorctl/core/Reading.h"

namespace cfg::core {

// Somewhere readings go as they arrive (a file, standard output, a broker).
// Deliver never blocks for long: a sink that talks to a server queues.
class ReadingSink {
 public:
  virtual ~ReadingSink() = default;
  virtual void Deliver(const Reading& reading) = 0;
};

}  // namespace cfg::core
