#pragma once

#include <cstdint>
#include <string>

#include "window/ControlIds.h"
#include "window/Display.h"
#include "window/ResponseDisplay.h"
#include "window/SensorLink.h"

namespace cfg {

// The only reader of the serial line. Each poll takes at most one response
// off the link, of no more bytes than were waiting when it looked: the
// letter and, for a report, every byte then waiting. It records it as the
// last response and has it shown.
class ResponseReader {
 public:
  ResponseReader(SensorLink& link, Display& display, const AssignedControls& controls)
      : link_(link), view_(display, controls) {}

  // Never asks for more than was waiting when it looked, so it never blocks.
  void PollResponses() { Poll(); }

  // Right before the command of a checked exchange: takes every response
  // already waiting, each shown as any poll shows it, then forgets the last
  // response, so that the check counts only an answer read after the command.
  void BeginCheckedExchange();

  const std::string& LastResponse() const { return lastResponse_; }
  // The first byte of the last response read, as a one-letter text ("" for a
  // zero byte, and from the start of a checked exchange until a response is
  // read): what a check compares, never a report's text.
  const std::string& LastLetter() const { return lastLetter_; }

 private:
  struct PollOutcome {
    std::int32_t waiting = 0;
    std::int32_t taken = 0;
  };
  PollOutcome Poll();

  SensorLink& link_;
  ResponseDisplay view_;
  std::string lastResponse_;
  std::string lastLetter_;
};

}  // namespace cfg
