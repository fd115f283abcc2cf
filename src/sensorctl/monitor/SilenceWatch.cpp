#include "sensorctl/monitor/SilenceWatch.h"

#include <cstdio>

namespace cfg::monitor {

SilenceWatch::SilenceWatch(int periodSeconds, Say say, Now now)
    : periodSeconds_(periodSeconds), say_(std::move(say)), now_(std::move(now)) {}

void SilenceWatch::PortOpened(const std::string& port) {
  port_ = port;
  open_ = true;
  since_ = now_();
  if (!watching_) quietFrom_ = since_;
  watching_ = true;
}

void SilenceWatch::PortWaiting(const std::string&, const std::string&) { open_ = false; }

void SilenceWatch::ReadingReceived(const core::Reading&) {
  const auto now = now_();
  if (silent_) {
    const double seconds = std::chrono::duration<double>(now - quietFrom_).count();
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", seconds);
    say_(port_ + ": readings again, after " + text + " s without one");
    silent_ = false;
  }
  since_ = quietFrom_ = now;
}

void SilenceWatch::LoopAlive() {
  if (!open_ || silent_) return;
  const auto limit = std::chrono::seconds(PeriodsOfSilence * periodSeconds_);
  if (now_() - since_ < limit) return;
  silent_ = true;
  say_(port_ + ": no reading for " + std::to_string(limit.count()) + " s, " +
       std::to_string(PeriodsOfSilence) + " sending periods of " + std::to_string(periodSeconds_) +
       " s (--expect-period): is the sensor sending?");
}

}  // namespace cfg::monitor
