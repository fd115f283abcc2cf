#include "sensorctl/line/AdapterGap.h"

#include <algorithm>

#include "port/AdapterLatency.h"

namespace cfg::line {

LineTiming TimingForLatency(const LineTiming& timing, std::optional<int> latencyMs) {
  LineTiming onPort = timing;
  if (!timing.gapGiven && latencyMs)
    onPort.reportGapMs = std::max(timing.reportGapMs, *latencyMs + LatencyMarginMs);
  return onPort;
}

LineTiming TimingOnPort(const LineTiming& timing, const std::string& port) {
  // A gap given is not looked into: nothing of the system is read for it.
  if (timing.gapGiven) return timing;
  return TimingForLatency(timing, AdapterLatencyMs(port));
}

}  // namespace cfg::line
