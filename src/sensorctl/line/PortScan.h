#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protocol/SerialChannel.h"
#include "sensorctl/line/ModuleLine.h"

namespace cfg::cli {

struct PortProbe {
  std::string port;
  bool opens = false;
  bool answers = false;  // to the link check, within the answer timeout
  std::string detail;    // why it did not open, or what went wrong
};

// Opens each port in turn, sends the link check and awaits its answer. With
// keep, stops at the first port that answers and hands over its open channel.
std::vector<PortProbe> ProbePorts(const std::vector<std::string>& ports, const LineTiming& timing,
                                  std::unique_ptr<WaitableChannel>* keep = nullptr);

}  // namespace cfg::cli
