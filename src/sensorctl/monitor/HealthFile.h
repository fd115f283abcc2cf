#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "sensorctl/core/Expected.h"
#include "sensorctl/core/MonitorObserver.h"

namespace cfg::monitor {

// monitor --health-file: a small file saying whether the monitor is
// healthy, for `sensorctl health` (a container's HEALTHCHECK). Unhealthy
// when the port has been away for PortAwayLimit, or, with --expect-period,
// when no reading has come from the open port for three periods (counted
// from the last reading, or from the opening when that came later).
// Rewritten whole when the verdict changes and every HeartbeatSeconds
// otherwise, so that a file left by a monitor that is stuck or gone shows
// its age; removed when the monitor ends, however it ends.
//
//   healthy                          (or unhealthy)
//   port /dev/ttyUSB0 open           (what the verdict is about)
//   written 1767471234               (Unix seconds)
class HealthFile : public core::MonitorObserver {
 public:
  using Clock = std::chrono::steady_clock;
  using WallClock = std::chrono::system_clock;
  // Replaces the file's contents whole; OutputFailed saying why when that failed.
  using Write = std::function<core::Outcome(const std::string& contents)>;
  using Remove = std::function<void()>;
  using Say = std::function<void(const std::string& line)>;

  static constexpr std::chrono::seconds PortAwayLimit{30};
  static constexpr int HeartbeatSeconds = 30;

  // The file at path, written at once ("starting"); WrongUsage ("--health-file
  // PATH: cause") when it cannot be, since a monitor that cannot keep it does
  // not start.
  static core::Expected<std::unique_ptr<HealthFile>> Create(const std::string& path, int expectPeriodSeconds,
                                                            Say say);

  HealthFile(int expectPeriodSeconds, Write write, Remove remove, Say say,
             std::function<Clock::time_point()> now = Clock::now,
             std::function<WallClock::time_point()> wallNow = WallClock::now);
  ~HealthFile() override;
  HealthFile(const HealthFile&) = delete;
  HealthFile& operator=(const HealthFile&) = delete;
  // The first write ("starting"): its failure as Write gives it.
  core::Outcome Start();

  void PortOpened(const std::string& port) override;
  void PortWaiting(const std::string& port, const std::string& reason) override;
  void ReadingReceived(const core::Reading& reading) override;
  void LoopAlive() override;

 private:
  void Update(bool force);
  // The file's text: the verdict, what is the matter, and when it was written.
  std::string Contents(bool healthy, const std::string& what) const;

  const int periodSeconds_;
  Write write_;
  Remove remove_;
  Say say_;
  std::function<Clock::time_point()> now_;
  std::function<WallClock::time_point()> wallNow_;
  std::string port_;
  bool open_ = false;
  bool away_ = false;           // waited for since awaySince_
  std::string reason_;          // why it is away
  Clock::time_point awaySince_;
  Clock::time_point quietSince_;  // the last reading, or the opening after it
  std::optional<bool> healthy_;   // as last written
  Clock::time_point written_;
  bool failing_ = false;          // a write failed: said once until one succeeds
};

// What `sensorctl health` makes of the file's contents at wall-clock time
// `now`: healthy, and the line to show. A file not written for
// StaleSeconds is unhealthy whatever it says.
struct HealthVerdict {
  bool healthy = false;
  std::string text;
};
inline constexpr int StaleSeconds = 3 * HealthFile::HeartbeatSeconds;
HealthVerdict JudgeHealthFile(const std::string& contents, HealthFile::WallClock::time_point now);

}  // namespace cfg::monitor
