#pragma once

#include <functional>
#include <string>

#include "sensorctl/line/Exchanges.h"
#include "sensorctl/core/Outcome.h"

namespace cfg::program {

// What program sets on every sensor it is given.
struct ProgramSettings {
  int channel = 0;
  int period = 0;
  bool store = false;
  bool toWork = false;
};

// What one sensor's pass got to: the step it failed at, if any, and what
// it read back.
struct ProgramPass {
  std::string failedStep;
  bool stored = false;
  bool toWork = false;
  line::SensorData readBack;
};

// Told the name of each step as it begins ("link", "set", ...).
using StepStarted = std::function<void(const std::string& step)>;

// The pass on an open port: link, set, [store,] read back and compare,
// [to work]. A failed step names itself in pass.failedStep and ends the
// pass with its own exit code.
core::Outcome RunProgramSteps(line::Exchanges& exchanges, const ProgramSettings& settings, ProgramPass& pass,
                        const StepStarted& started = {});

// Whether the read-back holds what was set; a difference names what differs.
core::Outcome CompareReadBack(const ProgramSettings& settings, const line::SensorData& readBack);

// A passed sensor's line: "PORT: programmed: channel 3, period 2, stored, read back (21.0 C)".
std::string ProgrammedText(const std::string& port, const ProgramSettings& settings,
                           const ProgramPass& pass);
// That line without its port: "programmed: channel 3, ...".
std::string ProgrammedDetail(const ProgramSettings& settings, const ProgramPass& pass);

}  // namespace cfg::program
