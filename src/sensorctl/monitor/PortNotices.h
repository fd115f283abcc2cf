#pragma once

#include <functional>
#include <string>

#include "sensorctl/core/MonitorObserver.h"
#include "sensorctl/line/AdapterGap.h"

namespace cfg::monitor {

// What a person reads on standard error about the port while the monitor
// waits for it: "waiting for PORT: REASON" at each change of the reason
// ("PORT: went away" for one found back at once), and "PORT: open again"
// once it is back. The first open is not news.
class PortNotices : public core::MonitorObserver {
 public:
  using Say = std::function<void(const std::string& line)>;
  explicit PortNotices(Say say) : say_(std::move(say)) {}

  void PortOpened(const std::string& port) override {
    if (away_) say_(port + (openedBefore_ ? ": open again" : ": open"));
    openedBefore_ = true;
    away_ = false;
  }
  void PortWaiting(const std::string& port, const std::string& reason) override {
    say_(reason == core::PortWentAway ? port + ": " + reason : "waiting for " + port + ": " + reason);
    away_ = true;
  }
  // Once a run: a person raises --gap once, and a log is not flooded.
  void ReportInPieces(const std::string& port, int apartMs, int gapMs) override {
    if (piecesSaid_) return;
    piecesSaid_ = true;
    const int suggested = (apartMs + line::LatencyMarginMs + 9) / 10 * 10;
    say_(port + ": a report seems to have come in pieces " + std::to_string(apartMs) +
         " ms apart, more than --gap " + std::to_string(gapMs) + " ms, and its rest was skipped: give --gap " +
         std::to_string(suggested) + " (a USB adapter's latency timer may hold bytes that long)");
  }

 private:
  bool piecesSaid_ = false;
  Say say_;
  bool openedBefore_ = false;
  bool away_ = false;
};

}  // namespace cfg::monitor
