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

core::Expected<Session> OpenSession(const CommonOptions& options) {
  if (core::Outcome one = CheckOnePort(options); !one.Ok()) return one;
  return OpenLine(options.port, options.scanFolder, options.timing);
}

core::Expected<Session> OpenLine(const std::string& port, const std::string& scanFolder,
                                 const line::LineTiming& timing) {
  Session session;
  if (port != "auto") {
    core::Expected<std::unique_ptr<line::LineToModule>> opened = line::LineToModule::Open(port, timing);
    if (!opened) return opened.Failure();
    session.line = opened.Take();
    session.port = port;
    return session;
  }
  const auto probes = line::ProbePorts(CandidatePorts(scanFolder), timing, &session.line);
  if (session.line) {
    session.port = session.line->Port();
    return session;
  }
  const line::NoModule none = line::WhyNoModule(probes);
  if (none.ports.empty()) return core::Outcome::Failure(none.code, "auto: " + none.what);
  return core::Outcome::Failure(none.code, "auto: " + none.what +
                                               (none.code == core::NoAnswer ? " on " + none.ports : " (" + none.ports + ")"));
}

}  // namespace cfg::cli
