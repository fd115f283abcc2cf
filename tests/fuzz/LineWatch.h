#pragma once

// The module's side of the line: which bytes it sent and when each reached
// the input queue. It checks every poll against that: the count reported
// waiting, no read asking for more than waits, one letter or the whole
// queue taken, and the bytes taken being the next ones the module sent.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "PollRecorder.h"
#include "SessionScript.h"

namespace cfg::fuzz {

class LineWatch {
 public:
  explicit LineWatch(const SessionScript& script) : script_(script) {}

  void CheckPoll(const PollRecord& poll);

  std::size_t ArrivedBy(std::int64_t time) const;
  // The bytes in the input queue at that time: arrived and not yet taken.
  std::vector<std::uint8_t> WaitingAt(std::int64_t time) const;
  std::size_t Consumed() const { return consumed_; }
  std::int64_t LastArrivalTime() const {
    return script_.arrivals.empty() ? 0 : script_.arrivals.back().time;
  }

 private:
  void CheckTaken(const ReadRecord& read);

  const SessionScript& script_;
  std::size_t consumed_ = 0;
};

}  // namespace cfg::fuzz
