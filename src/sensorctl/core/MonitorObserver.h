#pragma once

#include <string>

#include "sensorctl/core/Reading.h"

namespace cfg::core {

// The reason of a PortWaiting for a port that went away and is found back
// at the first try (replugged while the monitor was stopped, suspended or
// starved): its PortOpened follows at once.
inline constexpr char PortWentAway[] = "went away";

// What the monitor loop tells those who watch it; called on the monitor's own thread.
// (The parameters are maybe_unused for -Wextra: the defaults do nothing.)
class MonitorObserver {
 public:
  virtual ~MonitorObserver() = default;
  virtual void PortOpened([[maybe_unused]] const std::string& port) {}
  virtual void PortWaiting([[maybe_unused]] const std::string& port,
                           [[maybe_unused]] const std::string& reason) {}
  virtual void ReadingReceived([[maybe_unused]] const Reading& reading) {}
  virtual void LoopAlive() {}  // at least once a second while the loop runs (watchdog pace)
  // What looked like the rest of a report came apartMs after it, later than
  // the gap (ModuleLine::OnReportInPieces).
  virtual void ReportInPieces([[maybe_unused]] const std::string& port, [[maybe_unused]] int apartMs,
                              [[maybe_unused]] int gapMs) {}
  virtual void Stopping() {}
};

}  // namespace cfg::core
