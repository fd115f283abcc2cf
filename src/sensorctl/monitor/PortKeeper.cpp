#include "sensorctl/monitor/PortKeeper.h"

#include <algorithm>

namespace cfg::monitor {

PortKeeper::PortKeeper(std::string port, Opener open, Waiter wait, core::MonitorObserver& observer,
                       int retryMs)
    : port_(std::move(port)),
      open_(std::move(open)),
      wait_(std::move(wait)),
      observer_(observer),
      retryMs_(std::max(1, retryMs)) {}

void PortKeeper::Adopt(std::unique_ptr<WaitableChannel> channel) {
  channel_ = std::move(channel);
  reason_.clear();
  if (channel_) observer_.PortOpened(port_);
}

WaitableChannel* PortKeeper::Open(Clock::time_point end) {
  if (channel_) return channel_.get();
  for (;;) {
    core::Expected<std::unique_ptr<WaitableChannel>> opened = open_(port_);
    if (opened && *opened) {
      // Lost and back at the first try: the absence is told all the same,
      // so that each replug is said and shown as one.
      if (lost_ && reason_.empty()) observer_.PortWaiting(port_, core::PortWentAway);
      lost_ = false;
      Adopt(opened.Take());
      return channel_.get();
    }
    const std::string reason = ReasonOf(opened ? std::string() : opened.Failure().message);
    if (KindOf(reason) != KindOf(reason_)) {
      reason_ = reason;
      observer_.PortWaiting(port_, reason_);
    }
    observer_.LoopAlive();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    if (left <= 0) return nullptr;
    if (wait_(static_cast<int>(std::min<long long>(left, retryMs_)))) return nullptr;
  }
}

void PortKeeper::Lost() {
  channel_.reset();
  lost_ = true;
  reason_.clear();  // a new absence: its reason is said again, even if the same as last time
}

// The kind of a reason is its first words ("permission denied", "busy",
// "not found"): the details after them (a device's mode, its group) may
// change while the port stays away for the same cause, and are no change.
std::string PortKeeper::KindOf(const std::string& reason) {
  return reason.substr(0, reason.find_first_of(";:("));
}

std::string PortKeeper::ReasonOf(const std::string& error) const {
  // The opener names the port first ("/dev/ttyUSB0: not found ..."; on
  // Windows "COM3: ..." without a "\\.\" given before it): the observer
  // has the name already.
  const std::string device = "\\\\.\\";
  const std::string bare = port_.compare(0, device.size(), device) == 0 ? port_.substr(device.size()) : port_;
  for (const std::string& name : {port_, bare}) {
    const std::string prefix = name + ": ";
    if (error.size() > prefix.size() && error.compare(0, prefix.size(), prefix) == 0)
      return error.substr(prefix.size());
  }
  return error.empty() ? "cannot be opened" : error;
}

}  // namespace cfg::monitor
