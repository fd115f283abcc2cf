#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "sensorctl/core/MonitorObserver.h"

namespace cfg::monitor {

// monitor --expect-period: says when no reading has come from an open port
// for three sending periods, and again at the next reading. The time counts
// from the last reading, or from the port's opening when that came later; a
// port that is away has its own notices.
class SilenceWatch : public core::MonitorObserver {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;
  using Say = std::function<void(const std::string& line)>;
  static constexpr int PeriodsOfSilence = 3;

  SilenceWatch(int periodSeconds, Say say, Now now = Clock::now);

  void PortOpened(const std::string& port) override;
  void PortWaiting(const std::string& port, const std::string& reason) override;
  void ReadingReceived(const core::Reading& reading) override;
  void LoopAlive() override;

 private:
  const int periodSeconds_;
  Say say_;
  Now now_;
  std::string port_;
  bool open_ = false;
  bool silent_ = false;     // said, and no reading since
  Clock::time_point since_;  // the last reading, or the opening after it
  Clock::time_point quietFrom_;  // the last reading, or the first opening: for the notice at the next one
  bool watching_ = false;
};

}  // namespace cfg::monitor
