#pragma once

#include <cstdint>

namespace cfg {

// What the main loop drives: a poll, and the action of a control.
class LoopSteps {
 public:
  virtual ~LoopSteps() = default;
  virtual void PollResponses() = 0;
  virtual void HandleControlEvent(std::int32_t control) = 0;
};

}  // namespace cfg
