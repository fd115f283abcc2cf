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
  if (options.port != "auto") {
    std::string error;
    session.line = LineToModule::Open(options.port, options.timing, error);
    if (!session.line) return Outcome::Failure(PortUnavailable, error);
    session.port = options.port;
    return {};
  }
  const auto probes = ProbePorts(CandidatePorts(options.scanFolder), options.timing, &session.line);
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
