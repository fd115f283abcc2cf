#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "sensorctl/core/Outcome.h"
#include "sensorctl/line/ModuleLine.h"
#include "sensorctl/monitor/PortKeeper.h"
#include "sensorctl/core/MonitorObserver.h"
#include "sensorctl/core/ReadingSink.h"

namespace cfg::monitor {

// monitor's loop: every TemperatureReport on the kept port to the sinks and
// the observer, until the time is up or a stop is asked. A device that goes
// away ends it, or, with reconnect, is waited for and read again.
class MonitorLoop {
 public:
  // Between two looks at the stop request and two LoopAlive calls.
  static constexpr int SliceMs = 200;

  MonitorLoop(PortKeeper& keeper, line::LineTiming timing, std::vector<core::ReadingSink*> sinks,
              core::MonitorObserver& observer);

  // Done, or PortUnavailable ("PORT: went away") when the port went away
  // and reconnect is off.
  core::Outcome Run(std::chrono::steady_clock::duration length, bool reconnect, const std::function<bool()>& stop);

 private:
  void Deliver(const line::ReceivedResponse& report);

  PortKeeper& keeper_;
  const line::LineTiming timing_;
  const std::vector<core::ReadingSink*> sinks_;
  core::MonitorObserver& observer_;
};

}  // namespace cfg::monitor
