#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sensorctl/line/ModuleLine.h"
#include "sensorctl/program/PassRecord.h"
#include "sensorctl/program/PassView.h"

namespace cfg::program {

// The ports of a run: named, or one "auto" found among the candidates of
// scanFolder (the system's when empty); the timing of their lines.
struct PortsToProgram {
  std::vector<std::string> ports;
  std::string scanFolder;
  line::LineTiming timing;
};

// Programs the sensors behind the given ports (one or several) at the same
// time, a thread per port, each port's exchanges in their own order and on their own
// line: one port's silence, Nak or loss never holds up another. Only
// these ports are opened. With expect > 0, no port sends anything until
// every port has tried to open, and if fewer than expect opened, none
// does. ended is told each record as its port ends (from that port's
// thread, one at a time); the records come back in port order.
std::vector<PassRecord> ProgramPorts(const PortsToProgram& ports, const ProgramSettings& settings, int expect,
                                     PassView& view, const std::function<void(const PassRecord&)>& ended);

}  // namespace cfg::program
