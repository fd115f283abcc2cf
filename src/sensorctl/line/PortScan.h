#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sensorctl/core/ExitCode.h"
#include "sensorctl/line/LineToModule.h"
#include "sensorctl/line/ModuleLine.h"

namespace cfg::line {

struct PortProbe {
  std::string port;
  bool opens = false;
  bool answers = false;  // to the link check, within the answer timeout
  std::string detail;    // why it did not open, or what went wrong
};

// Opens each port in turn, sends the link check and awaits its answer. With
// keep, stops at the first port that answers and hands over its line.
std::vector<PortProbe> ProbePorts(const std::vector<std::string>& ports, const LineTiming& timing,
                                  std::unique_ptr<LineToModule>* keep = nullptr);

// Why a scan found no module, decided here alone: no port at all or none
// that opens is the port's failure, ports that open without an answer are
// no answer. ports names those it is about ("COM3, COM4"): the ones that
// do not open, or those that opened.
struct NoModule {
  core::ExitCode code = core::PortUnavailable;
  std::string what;   // "no serial port found", "none of the ports opens", "no module answers the link check"
  std::string ports;
};
NoModule WhyNoModule(const std::vector<PortProbe>& probes);

}  // namespace cfg::line
