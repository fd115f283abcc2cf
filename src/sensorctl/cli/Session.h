#pragma once

#include <memory>
#include <string>

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/line/Exchanges.h"
#include "sensorctl/line/LineToModule.h"

namespace cfg::cli {

// The port a command works on, open, with the module's line over it.
struct Session {
  std::string port;
  std::unique_ptr<line::LineToModule> line;

  line::Exchanges ExchangesOnLine() { return line->ExchangesOnLine(); }
};

// Every command but program works on one port: --port given more than once
// is wrong usage.
core::Outcome CheckOnePort(const CommonOptions& options);

// Opens --port; with auto, the first candidate that answers the link check.
core::Expected<Session> OpenSession(const CommonOptions& options);

// Opens port, or with auto the first candidate of scanFolder (the system's
// ports when empty) that answers the link check: for one port of several too.
core::Expected<Session> OpenLine(const std::string& port, const std::string& scanFolder,
                                 const line::LineTiming& timing);

}  // namespace cfg::cli
