#pragma once

#include <memory>
#include <string>

#include "sensorctl/CommonOptions.h"
#include "sensorctl/Exchanges.h"
#include "sensorctl/ModuleLine.h"
#include "sensorctl/Outcome.h"
#include "protocol/SerialChannel.h"

namespace cfg::cli {

// The port a command works on, open, with the module's line over it.
struct Session {
  std::string port;
  std::unique_ptr<WaitableChannel> channel;
  std::unique_ptr<ModuleLine> line;

  Exchanges Sensor() { return Exchanges(*line, port); }
};

// Opens --port; with auto, the first candidate that answers the link check.
Outcome OpenSession(const CommonOptions& options, Session& session);

}  // namespace cfg::cli
