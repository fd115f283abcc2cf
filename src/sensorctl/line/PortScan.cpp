/*
 * Tries ports one at a time with a link check, then turns the collected probes into a reason when
 * none served. A port that fails is recorded and the scan goes on.
 */
#include "sensorctl/line/PortScan.h"

namespace cfg::line {

std::vector<PortProbe> ProbePorts(const std::vector<std::string>& ports, const LineTiming& timing,
                                  std::unique_ptr<LineToModule>* keep) {
  std::vector<PortProbe> probes;
  for (const auto& port : ports) {
    PortProbe probe;
    probe.port = port;
    core::Expected<std::unique_ptr<LineToModule>> line = LineToModule::Open(port, timing);
    probe.opens = line.Ok();
    if (!line) probe.detail = line.Failure().message;
    if (line) {
      const core::Outcome outcome = (*line)->ExchangesOnLine().CheckLink();
      probe.answers = outcome.Ok();
      probe.detail = outcome.message;
    }
    probes.push_back(probe);
    // Without keep, each line is destroyed at the end of its turn, before the next port is opened.
    if (probe.answers && keep) {
      *keep = line.Take();
      break;
    }
  }
  return probes;
}

// If COM3 opens without an answer and COM4 does not open, the result is NoAnswer with ports
// "COM3"; COM4 is left out.
NoModule WhyNoModule(const std::vector<PortProbe>& probes) {
  std::string opened, closed;
  for (const auto& p : probes) {
    std::string& names = p.opens ? opened : closed;
    names += (names.empty() ? "" : ", ") + p.port;
  }
  if (probes.empty()) return {core::PortUnavailable, "no serial port found", ""};
  if (opened.empty()) return {core::PortUnavailable, "none of the ports opens", closed};
  return {core::NoAnswer, "no module answers the link check", opened};
}

}  // namespace cfg::line
