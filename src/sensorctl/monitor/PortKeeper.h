#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "protocol/SerialChannel.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/core/MonitorObserver.h"

namespace cfg::monitor {

// Keeps one port open for a monitor that outlives the device: opens it by
// its name (the path resolved anew at every open, so that a udev link such
// as /dev/serial/by-id/... that is removed and made again is followed),
// and while it does not open, tries again every retry interval. The
// observer hears PortWaiting once per change of the reason (not found,
// permission denied, busy, ...), never once per attempt, and once with
// PortWentAway for a lost port that opens again at the first try;
// PortOpened at every open; LoopAlive at every attempt.
class PortKeeper {
 public:
  // line::OpenChannel in the program: the channel, or the failure "NAME: cause".
  using Opener = std::function<core::Expected<std::unique_ptr<WaitableChannel>>(const std::string& name)>;
  // Sleeps up to the milliseconds given; true when the monitor is to stop.
  using Waiter = std::function<bool(int milliseconds)>;
  using Clock = std::chrono::steady_clock;

  // Where the waiter cannot be woken by a change of the port's places: a
  // replugged module is read again within this. An attempt costs a failed
  // open and a wake-up, some tens of microseconds.
  static constexpr int DefaultRetryMs = 100;

  PortKeeper(std::string port, Opener open, Waiter wait, core::MonitorObserver& observer,
             int retryMs = DefaultRetryMs);

  // A port opened by someone else (auto's scan at start): kept from now on.
  void Adopt(std::unique_ptr<WaitableChannel> channel);
  // The open port: at once, or once it opens again after waiting for it.
  // Null when the waiter says stop or the end comes first.
  WaitableChannel* Open(Clock::time_point end);
  // The device went away (the line said so): the port is closed, and the
  // next Open waits for it.
  void Lost();

  WaitableChannel* Channel() const { return channel_.get(); }
  const std::string& Port() const { return port_; }

 private:
  std::string ReasonOf(const std::string& error) const;
  static std::string KindOf(const std::string& reason);

  const std::string port_;
  Opener open_;
  Waiter wait_;
  core::MonitorObserver& observer_;
  const int retryMs_;
  std::unique_ptr<WaitableChannel> channel_;
  std::string reason_;  // the reason last said; empty once open
  bool lost_ = false;   // Lost, and not open since
};

}  // namespace cfg::monitor
