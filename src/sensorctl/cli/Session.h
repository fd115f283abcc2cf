#pragma once

#include <memory>
#include <string>

#include "protocol/SerialChannel.h"
#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/line/Exchanges.h"
#include "sensorctl/line/ModuleLine.h"
#include "sensorctl/core/Outcome.h"

namespace cfg::cli {

// The port a command works on, open, with the module's line over it.
struct Session {
  std::string port;
  std::unique_ptr<WaitableChannel> channel;
  std::unique_ptr<ModuleLine> line;

  Exchanges ExchangesOnLine() { return Exchanges(*line, port); }
};

// Opens --port; with auto, the first candidate that answers the link check.
Outcome OpenSession(const CommonOptions& options, Session& session);

}  // namespace cfg::cli
