#pragma once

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
  void PollResponses();

  const std::string& LastResponse() const { return lastResponse_; }
  // Forgets the last response, so that a check made after the next command
  // counts only an answer read after that command was sent.
  void ForgetLastResponse() { lastResponse_.clear(); }

 private:
  void ShowTemperatureReport();
  void ShowDataReport();

  SensorLink& link_;
  Display& display_;
  AssignedControls controls_;
  std::string lastResponse_;
};

}  // namespace cfg
