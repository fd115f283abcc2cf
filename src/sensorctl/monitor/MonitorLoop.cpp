#include "sensorctl/monitor/MonitorLoop.h"

#include <algorithm>

#include "protocol/Letters.h"
#include "sensorctl/line/LineToModule.h"
#include "sensorctl/line/ReadingOfReport.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::monitor {

MonitorLoop::MonitorLoop(PortKeeper& keeper, line::LineTiming timing, std::vector<core::ReadingSink*> sinks,
                         core::MonitorObserver& observer)
    : keeper_(keeper), timing_(timing), sinks_(std::move(sinks)), observer_(observer) {}

void MonitorLoop::Deliver(const line::ReceivedResponse& report) {
  if (report.letter != TemperatureReport[0]) return;  // a DataReport nobody asked for
  const core::Reading reading = line::ReadingOfReport(report);
  for (auto* sink : sinks_) sink->Deliver(reading);
  observer_.ReadingReceived(reading);
}

core::Outcome MonitorLoop::Run(std::chrono::steady_clock::duration length, bool reconnect,
                               const std::function<bool()>& stop) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + length;
  core::Outcome result;
  while (!stop()) {
    WaitableChannel* channel = keeper_.Open(end);
    if (!channel) break;  // stopped, or the time is up, while waiting
    // Looked at on each opening: a replug may bring another adapter.
    line::LineToModule opened(*channel, keeper_.Port(), timing_);
    line::ModuleLine& line = opened.Line();
    line.OnReport([this](const line::ReceivedResponse& report) { Deliver(report); });
    line.OnReportInPieces([this, gap = line.Timing().reportGapMs](int apartMs) {
      observer_.ReportInPieces(keeper_.Port(), apartMs, gap);
    });
    bool gone = false;
    while (!stop()) {
      const auto left = end - Clock::now();
      if (left <= Clock::duration::zero()) break;
      // Whatever a slice leaves unread stays with the line for the next.
      const auto slice = std::min<Clock::duration>(left, std::chrono::milliseconds(SliceMs));
      if (!line.Listen(slice, stop)) {
        gone = true;
        break;
      }
      observer_.LoopAlive();
    }
    if (!gone) break;
    keeper_.Lost();
    if (!reconnect) {
      result = core::Outcome::Failure(core::PortUnavailable, keeper_.Port() + ": went away");
      break;
    }
  }
  observer_.Stopping();
  return result;
}

}  // namespace cfg::monitor
