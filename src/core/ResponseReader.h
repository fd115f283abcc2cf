#pragma once

#include <cstdint>
#include <string>

#include "core/ControlIds.h"
#include "core/Display.h"
#include "core/SensorLink.h"
#include "core/Texts.h"

namespace cfg {

// The only reader of the serial line. Each poll takes at most one response
// off the link, records it as the last response and shows its effect.
class ResponseReader {
 public:
  ResponseReader(SensorLink& link, Display& display, const AssignedControls& controls)
      : link_(link), display_(display), controls_(controls) {}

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
  void ShowTemperatureReport();
  void ShowDataReport();

  SensorLink& link_;
  Display& display_;
  AssignedControls controls_;
  std::string lastResponse_;
  std::string lastLetter_;
};

}  // namespace cfg
