#include "sensorctl/cli/Session.h"

#include "port/PortAccess.h"
#include "sensorctl/line/PortScan.h"

namespace cfg::cli {

core::Outcome CheckOnePort(const CommonOptions& options) {
  if (options.ports.size() > 1)
    return core::Outcome::Failure(core::WrongUsage, "--port is given " + std::to_string(options.ports.size()) +
                                            " times: only program takes several ports");
  return {};
}

core::Outcome OpenSession(const CommonOptions& options, Session& session) {
  if (core::Outcome one = CheckOnePort(options); !one.Ok()) return one;
  return OpenLine(options.port, options.scanFolder, options.timing, session);
}

core::Outcome OpenLine(const std::string& port, const std::string& scanFolder, const line::LineTiming& timing,
                 Session& session) {
  if (port != "auto") {
    std::string error;
    session.line = line::LineToModule::Open(port, timing, error);
    if (!session.line) return core::Outcome::Failure(core::PortUnavailable, error);
    session.port = port;
    return {};
  }
  const auto probes = line::ProbePorts(CandidatePorts(scanFolder), timing, &session.line);
  if (session.line) {
    session.port = session.line->Port();
    return {};
  }
  const line::NoModule none = line::WhyNoModule(probes);
  if (none.ports.empty()) return core::Outcome::Failure(none.code, "auto: " + none.what);
  return core::Outcome::Failure(none.code, "auto: " + none.what +
                                         (none.code == core::NoAnswer ? " on " + none.ports : " (" + none.ports + ")"));
}

}  // namespace cfg::cli
