#pragma once

#include "core/SerialChannel.h"

namespace cfg::cli {

enum class InputWait {
  Input,  // bytes are waiting
  Quiet,  // none came in the time given
  Gone,   // the device went away; nothing more will come
};

// An open port that can be waited on: sensorctl takes answers as they
// arrive instead of looking at fixed moments.
class WaitableChannel : public SerialChannel {
 public:
  // Returns as soon as input is waiting, or after milliseconds without any.
  virtual InputWait WaitForInput(int milliseconds) = 0;
};

}  // namespace cfg::cli
