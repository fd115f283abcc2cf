#include "sensorctl/line/PortScan.h"

#include "port/PortAccess.h"
#include "sensorctl/line/AdapterGap.h"
#include "sensorctl/line/Exchanges.h"

namespace cfg::cli {

std::vector<PortProbe> ProbePorts(const std::vector<std::string>& ports, const LineTiming& timing,
                                  std::unique_ptr<WaitableChannel>* keep) {
  std::vector<PortProbe> probes;
  for (const auto& port : ports) {
    PortProbe probe;
    probe.port = port;
    auto channel = OpenPort(port, probe.detail);
    probe.opens = channel != nullptr;
    if (channel) {
      ModuleLine line(*channel, TimingOnPort(timing, port));
      const Outcome outcome = Exchanges(line, port).CheckLink();
      probe.answers = outcome.Ok();
      probe.detail = outcome.message;
    }
    probes.push_back(probe);
    if (probe.answers && keep) {
      *keep = std::move(channel);
      break;
    }
  }
  return probes;
}

}  // namespace cfg::cli
