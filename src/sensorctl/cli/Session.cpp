#include "sensorctl/cli/Session.h"

#include "port/PortAccess.h"
#include "sensorctl/line/PortScan.h"

namespace cfg::cli {

Outcome CheckOnePort(const CommonOptions& options) {
  if (options.ports.size() > 1)
    return Outcome::Failure(WrongUsage, "--port is given " + std::to_string(options.ports.size()) +
                                            " times: only program takes several ports");
  return {};
}

Outcome OpenSession(const CommonOptions& options, Session& session) {
  if (Outcome one = CheckOnePort(options); !one.Ok()) return one;
  return OpenLine(options.port, options.scanFolder, options.timing, session);
}

Outcome OpenLine(const std::string& port, const std::string& scanFolder, const LineTiming& timing,
                 Session& session) {
  if (port != "auto") {
    std::string error;
    session.line = LineToModule::Open(port, timing, error);
    if (!session.line) return Outcome::Failure(PortUnavailable, error);
    session.port = port;
    return {};
  }
  const auto probes = ProbePorts(CandidatePorts(scanFolder), timing, &session.line);
  if (session.line) {
    session.port = session.line->Port();
    return {};
  }
  const NoModule none = WhyNoModule(probes);
  if (none.ports.empty()) return Outcome::Failure(none.code, "auto: " + none.what);
  return Outcome::Failure(none.code, "auto: " + none.what +
                                         (none.code == NoAnswer ? " on " + none.ports : " (" + none.ports + ")"));
}

}  // namespace cfg::cli
