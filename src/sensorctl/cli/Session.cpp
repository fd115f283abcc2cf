#include "sensorctl/cli/Session.h"

#include "port/PortAccess.h"
#include "sensorctl/line/AdapterGap.h"
#include "sensorctl/line/PortScan.h"

namespace cfg::cli {

namespace {

std::string Joined(const std::vector<PortProbe>& probes, bool opened) {
  std::string names;
  for (const auto& p : probes)
    if (p.opens == opened) names += (names.empty() ? "" : ", ") + p.port;
  return names;
}

}  // namespace

Outcome OpenSession(const CommonOptions& options, Session& session) {
  if (options.ports.size() > 1)
    return Outcome::Failure(WrongUsage, "--port is given " + std::to_string(options.ports.size()) +
                                            " times: only program takes several ports");
  if (options.port != "auto") {
    std::string error;
    session.channel = OpenPort(options.port, error);
    if (!session.channel) return Outcome::Failure(PortUnavailable, error);
    session.port = options.port;
  } else {
    const auto candidates = CandidatePorts(options.scanFolder);
    if (candidates.empty()) return Outcome::Failure(PortUnavailable, "auto: no serial port found");
    const auto probes = ProbePorts(candidates, options.timing, &session.channel);
    if (!session.channel) {
      if (Joined(probes, true).empty())
        return Outcome::Failure(PortUnavailable,
                                "auto: none of the ports opens (" + Joined(probes, false) + ")");
      return Outcome::Failure(NoAnswer,
                              "auto: no module answers the link check on " + Joined(probes, true));
    }
    session.port = probes.back().port;
  }
  session.line = std::make_unique<ModuleLine>(*session.channel, TimingOnPort(options.timing, session.port));
  return {};
}

}  // namespace cfg::cli
