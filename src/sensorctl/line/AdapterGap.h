#pragma once

#include <optional>
#include <string>

#include "sensorctl/line/ModuleLine.h"

namespace cfg::line {

// An adapter hands what it receives to the host each time its latency timer
// runs out (FTDI's: 16 ms unless set otherwise), so a report can arrive in
// pieces that far apart, and later still on a loaded host: a gap that ends
// a report keeps this margin over the timer.
inline constexpr int DefaultLatencyTimerMs = 16;
inline constexpr int LatencyMarginMs = 14;

// The line's timing on a port whose adapter has this latency timer (none
// when the system does not say): a default gap shorter than the timer and
// its margin grows to them, since the adapter may hand a report over in
// pieces that far apart; a gap the user gave stands, and so does a default
// gap that is already longer.
LineTiming TimingForLatency(const LineTiming& timing, std::optional<int> latencyMs);

// The same with the latency timer of the adapter behind the port of that name.
LineTiming TimingOnPort(const LineTiming& timing, const std::string& port);

}  // namespace cfg::line
