// What the monitor tells systemd, over a fake manager and a fake clock: one
// READY=1, status lines that follow the port, the broker and the readings
// at most once a second, watchdog pings from the loop's heartbeat alone at
// half the timeout, and STOPPING=1. Then the monitor's loop itself over a
// port that hangs: no heartbeat, so no pings, while it hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fakes/FakeBrokerSink.h"
#include "sensorctl/monitor/MonitorLoop.h"
#include "sensorctl/monitor/PortKeeper.h"
#include "sensorctl/monitor/ServiceNotifier.h"

namespace cfg::monitor {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

class RecordingManager : public ServiceManager {
 public:
  explicit RecordingManager(std::chrono::microseconds watchdog) : watchdog_(watchdog) {}
  void Notify(const std::string& state) override {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(state);
  }
  std::chrono::microseconds WatchdogTimeout() const override { return watchdog_; }

  std::vector<std::string> Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
  }
  // The messages that hold this line, each as a whole.
  std::vector<std::string> With(const std::string& line) const {
    std::vector<std::string> found;
    for (const auto& m : Messages())
      if (("\n" + m + "\n").find("\n" + line) != std::string::npos) found.push_back(m);
    return found;
  }
  std::size_t Pings() const { return With("WATCHDOG=1").size(); }

 private:
  const std::chrono::microseconds watchdog_;
  mutable std::mutex mutex_;
  std::vector<std::string> messages_;
};

struct FakeClock {
  TimePoint now{};
  ServiceNotifier::Clock Function() {
    return [this] { return now; };
  }
};

// Only its time matters here: 2026-12-25T01:00:00.000Z and `seconds` after.
core::Reading At(int seconds) {
  core::Reading reading;
  reading.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798160400000 + seconds * 1000LL));
  reading.raw = "+21.50 C";
  return reading;
}

TEST(ServiceNotifier, PingsOnlyFromTheLoopAtHalfTheTimeout) {
  struct Case {
    const char* what;
    std::chrono::milliseconds loopEvery;  // 0: the loop never comes round
    std::size_t pingsIn3s;
  };
  // A watchdog of 1 s: a ping is due every 0.5 s, and goes out at the first
  // heartbeat after that.
  for (const Case& c : {Case{"the loop turns every 200 ms", 200ms, 6},  // at 0, 0.6, 1.2, 1.8, 2.4, 3.0
                        Case{"the loop turns every 50 ms", 50ms, 7},    // at 0, 0.5, 1.0, ... 3.0
                        Case{"the loop is stuck after its first turn", 0ms, 1}}) {
    SCOPED_TRACE(c.what);
    RecordingManager manager(1s);
    FakeClock clock;
    ServiceNotifier notifier(manager, nullptr, "", true, clock.Function());
    notifier.PortOpened("/dev/ttyUSB0");
    notifier.LoopAlive();
    const TimePoint start = clock.now;
    while (clock.now - start < 3s) {
      clock.now += 10ms;
      // Readings and port changes are no sign of a live loop.
      notifier.ReadingReceived(At(0));
      if (c.loopEvery.count() > 0 && (clock.now - start) % c.loopEvery == 0ms) notifier.LoopAlive();
    }
    EXPECT_EQ(manager.Pings(), c.pingsIn3s);
    for (const auto& ping : manager.With("WATCHDOG=1")) EXPECT_EQ(ping, "WATCHDOG=1");
  }
}

TEST(ServiceNotifier, NoPingsWithoutAWatchdog) {
  RecordingManager manager(0us);
  FakeClock clock;
  ServiceNotifier notifier(manager, nullptr, "", true, clock.Function());
  for (int i = 0; i < 100; ++i, clock.now += 100ms) notifier.LoopAlive();
  EXPECT_EQ(manager.Pings(), 0u);
}

TEST(ServiceNotifier, ReadyOnceAndStatusOfPortBrokerAndReadings) {
  RecordingManager manager(0us);
  FakeClock clock;
  test::FakeBrokerSink broker;
  ServiceNotifier notifier(manager, &broker, "mqtt://gw:1883", true, clock.Function());
  notifier.LoopAlive();
  EXPECT_TRUE(manager.Messages().empty());  // nothing before the port is open or waited for

  broker.status = {true, 0};
  notifier.PortOpened("/dev/ttyUSB0");
  EXPECT_EQ(manager.Messages().back(),
            "READY=1\nSTATUS=port /dev/ttyUSB0 open; broker mqtt://gw:1883 connected; 0 readings, none yet");

  struct Step {
    std::chrono::milliseconds after;
    int readings;
    mqtt::BrokerStatus broker;
    const char* status;  // the line sent at the heartbeat; null: none sent
  };
  const Step steps[] = {
      {300ms, 1, {true, 0}, nullptr},  // within a second of the last: later
      {800ms, 0, {true, 0},
       "STATUS=port /dev/ttyUSB0 open; broker mqtt://gw:1883 connected; 1 reading, the last at 2026-12-25T01:00:01.000Z"},
      {1500ms, 0, {true, 0}, nullptr},  // nothing changed: nothing said
      {1000ms, 2, {false, 7},
       "STATUS=port /dev/ttyUSB0 open; broker mqtt://gw:1883 not connected, 7 readings dropped; 3 readings, "
       "the last at 2026-12-25T01:00:03.000Z"},
  };
  int readings = 0;
  for (const Step& step : steps) {
    for (int i = 0; i < step.readings; ++i) notifier.ReadingReceived(At(++readings));
    broker.status = step.broker;
    clock.now += step.after;
    const std::size_t before = manager.Messages().size();
    notifier.LoopAlive();
    const auto messages = manager.Messages();
    if (step.status == nullptr) {
      EXPECT_EQ(messages.size(), before) << messages.back();
    } else {
      ASSERT_EQ(messages.size(), before + 1);
      EXPECT_EQ(messages.back(), step.status);
    }
  }

  // A port that goes and comes back is said at once, and READY=1 only ever once.
  notifier.PortWaiting("/dev/ttyUSB0", "not found");
  EXPECT_EQ(manager.Messages().back(),
            "STATUS=port /dev/ttyUSB0 waited for (not found); broker mqtt://gw:1883 not connected, "
            "7 readings dropped; 3 readings, the last at 2026-12-25T01:00:03.000Z");
  notifier.PortOpened("/dev/ttyUSB0");
  EXPECT_EQ(manager.With("READY=1").size(), 1u);

  notifier.Stopping();
  EXPECT_EQ(manager.Messages().back().rfind("STOPPING=1\nSTATUS=stopping; port /dev/ttyUSB0 open", 0), 0u)
      << manager.Messages().back();
}

TEST(ServiceNotifier, ReadyWhileThePortIsWaitedFor) {
  RecordingManager manager(0us);
  ServiceNotifier notifier(manager, nullptr, "", true);
  notifier.PortWaiting("/dev/serial/by-id/usb-1a86", "permission denied");
  EXPECT_EQ(manager.Messages(),
            std::vector<std::string>{"READY=1\nSTATUS=port /dev/serial/by-id/usb-1a86 waited for (permission "
                                     "denied); 0 readings, none yet"});
}

// A port whose wait hangs until the test lets it go, as a driver can.
class HangingChannel : public WaitableChannel {
 public:
  std::int32_t AvailableInput() override { return 0; }
  std::int32_t Read(std::uint8_t*, std::int32_t) override { return 0; }
  std::int32_t Write(const std::uint8_t*, std::int32_t count) override { return count; }
  InputWait WaitForInput(int milliseconds) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (hang_) {
      hanging_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !hang_; });
      hanging_ = false;
      return InputWait::Quiet;
    }
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return InputWait::Quiet;
  }
  void Hang(bool hang) {
    std::unique_lock<std::mutex> lock(mutex_);
    hang_ = hang;
    changed_.notify_all();
    if (hang) changed_.wait(lock, [this] { return hanging_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hang_ = false;
  bool hanging_ = false;
};

// Until the condition holds, 5 s at most.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(ServiceNotifier, TheMonitorsLoopStopsPingingWhileItsPortHangs) {
  RecordingManager manager(200ms);  // a ping every 100 ms
  ServiceNotifier notifier(manager, nullptr, "", true);
  auto owned = std::make_unique<HangingChannel>();
  HangingChannel& channel = *owned;
  PortKeeper keeper(
      "/dev/ttyUSB0",
      [&owned](const std::string&) -> core::Expected<std::unique_ptr<WaitableChannel>> {
        return std::unique_ptr<WaitableChannel>(std::move(owned));
      },
      [](int) { return false; }, notifier);
  MonitorLoop monitor(keeper, line::LineTiming{100, 20}, {}, notifier);
  std::atomic<bool> stop{false};
  std::thread loop([&] {
    monitor.Run(std::chrono::hours(1), false, [&] { return stop.load(); });
  });

  // A slice is 200 ms at most, longer than the ping interval: a ping each turn.
  EXPECT_TRUE(WaitFor([&] { return manager.Pings() >= 3; }));

  channel.Hang(true);  // the loop is inside its wait now and stays there
  const std::size_t before = manager.Pings();
  std::this_thread::sleep_for(600ms);  // three times the watchdog's timeout
  EXPECT_EQ(manager.Pings(), before);

  channel.Hang(false);
  EXPECT_TRUE(WaitFor([&] { return manager.Pings() > before; }));  // the first turn after it pings
  stop = true;
  loop.join();
  EXPECT_EQ(manager.With("STOPPING=1").size(), 1u);  // the loop's own end says so
}

}  // namespace
}  // namespace cfg::monitor
