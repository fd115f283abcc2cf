// monitor --health-file over clocks of the test's own: the verdict as the
// port and the readings go, when the file is written, and what `sensorctl
// health` makes of a file's contents and age.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sensorctl/monitor/HealthFile.h"

namespace cfg::monitor {
namespace {

using namespace std::chrono_literals;

constexpr long long Epoch = 1767471234;  // the wall clock at the test's start

// Stands in for the disk, the log and both clocks. The callbacks made by File() hold `this`, so
// the fixture must stay in place and outlive the HealthFile it made.
struct Fixture {
  HealthFile::Clock::time_point now{};
  std::vector<std::string> written;
  std::vector<std::string> said;
  int removed = 0;
  bool failing = false;

  HealthFile File(int period) {
    // The wall clock is Epoch plus the time `now` has moved, so one change to `now` advances both
    // the durations and the written stamp. A failing write returns before it records anything,
    // leaving `written` with successful writes only.
    return HealthFile(
        period,
        [this](const std::string& contents) {
          if (failing)
            return core::Outcome::Failure(core::OutputFailed, "/tmp/h: cannot be written: No space left on device");
          written.push_back(contents);
          return core::Outcome{};
        },
        [this] { ++removed; }, [this](const std::string& line) { said.push_back(line); }, [this] { return now; },
        [this] { return HealthFile::WallClock::time_point(std::chrono::seconds(Epoch)) + (now - decltype(now){}); });
  }
  // The file as last written, without its time stamp line.
  std::string Last() const {
    // Cuts at the last "written ", so the same word in a reason would survive. At least one write
    // must have happened, since back() needs an element.
    const std::string& last = written.back();
    return last.substr(0, last.rfind("written "));
  }
};

TEST(HealthFile, APortAwayTurnsUnhealthyAtTheLimitAndHealthyAgainWhenOpen) {
  Fixture f;
  {
    // The inner scope ends the file's life before the fixture's, so that the removal can be
    // counted afterwards.
    HealthFile file = f.File(0);
    ASSERT_TRUE(file.Start().Ok());
    EXPECT_EQ(f.written.back(), "healthy\nstarting\nwritten " + std::to_string(Epoch) + "\n");
    file.PortWaiting("/dev/ttyUSB0", "not found");  // not there at start
    EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 away for 0 s: not found\n");
    f.now += 10s;
    // Another reason is no new absence: the time counts on.
    file.PortWaiting("/dev/ttyUSB0", "permission denied;\ngroup 'dialout'");
    EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 away for 10 s: permission denied; group 'dialout'\n");
    // Brings the absence to 1 ms short of the limit, counted from the first wait: the 10 s already
    // passed are taken off. The next millisecond reaches the limit, which is itself unhealthy.
    f.now += HealthFile::PortAwayLimit - 10s - 1ms;
    const std::size_t writes = f.written.size();
    file.LoopAlive();
    EXPECT_EQ(f.written.size(), writes) << "nothing changed, no heartbeat due";
    f.now += 1ms;
    file.LoopAlive();
    EXPECT_EQ(f.Last(), "unhealthy\nport /dev/ttyUSB0 away for 30 s: permission denied; group 'dialout'\n");
    f.now += 5s;
    file.PortOpened("/dev/ttyUSB0");
    EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 open\n");
    // Away again: counted afresh.
    file.PortWaiting("/dev/ttyUSB0", "went away");
    // This absence is 29 s old, under the 30 s limit; had the first one been counted on, the
    // verdict would be unhealthy. The text still says 0 s because nothing caused a rewrite since
    // the port went away.
    f.now += HealthFile::PortAwayLimit - 1s;
    file.LoopAlive();
    EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 away for 0 s: went away\n");
    EXPECT_EQ(f.removed, 0);
  }
  EXPECT_EQ(f.removed, 1) << "removed when the monitor ends";
}

TEST(HealthFile, NoReadingForThreePeriodsIsUnhealthyOnlyWithAnExpectedPeriod) {
  for (int period : {0, 1, 10}) {
    Fixture f;
    HealthFile file = f.File(period);
    file.PortOpened("/dev/ttyUSB0");
    f.now += 2s;
    // The silence is counted from this reading, not from the opening 2 s earlier. With a period of
    // 1 the file is still healthy 2.999 s after it and unhealthy at 3 s.
    file.ReadingReceived({});
    // For period 0 this sets the clock back by 1 ms, and the step below restores it.
    f.now += std::chrono::seconds(3 * period) - 1ms;
    file.LoopAlive();
    EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 open\n") << period;
    f.now += 1ms;
    file.LoopAlive();
    if (period == 0) {
      f.now += 1h;
      file.LoopAlive();
      EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 open\n") << "no period, no silence watched";
      continue;
    }
    EXPECT_EQ(f.Last(), "unhealthy\nno reading from /dev/ttyUSB0 for " + std::to_string(3 * period) +
                            " s, three sending periods of " + std::to_string(period) + " s (--expect-period)\n");
    // A reading restores the verdict at once, without waiting for the next LoopAlive().
    file.ReadingReceived({});
    EXPECT_EQ(f.Last(), "healthy\nport /dev/ttyUSB0 open\n") << period;
  }
}

TEST(HealthFile, ItIsRewrittenEveryHeartbeatWithItsTimeAndAFailedWriteIsSaidOnce) {
  Fixture f;
  HealthFile file = f.File(0);
  file.PortOpened("/dev/ttyUSB0");
  const std::size_t first = f.written.size();
  // A reading arrives every second, yet only two writes are expected over two heartbeats: a
  // reading that leaves the verdict alone does not touch the file.
  for (int second = 1; second <= 2 * HealthFile::HeartbeatSeconds; ++second) {
    f.now += 1s;
    file.LoopAlive();
    file.ReadingReceived({});
  }
  ASSERT_EQ(f.written.size(), first + 2);
  EXPECT_EQ(f.written.back(), "healthy\nport /dev/ttyUSB0 open\nwritten " +
                                  std::to_string(Epoch + 2 * HealthFile::HeartbeatSeconds) + "\n");
  f.failing = true;
  // Three heartbeats fail in a row, but only the first is reported, so a full disk does not fill
  // the log.
  for (int beat = 0; beat < 3; ++beat) {
    f.now += std::chrono::seconds(HealthFile::HeartbeatSeconds);
    file.LoopAlive();
  }
  EXPECT_EQ(f.said, std::vector<std::string>{"--health-file: /tmp/h: cannot be written: No space left on device"});
  // One successful write ends the run of failures, which makes the next failure news again.
  f.failing = false;
  f.now += std::chrono::seconds(HealthFile::HeartbeatSeconds);
  file.LoopAlive();
  f.failing = true;
  f.now += std::chrono::seconds(HealthFile::HeartbeatSeconds);
  file.LoopAlive();
  EXPECT_EQ(f.said.size(), 2u) << "said again after a write that succeeded";
}

TEST(HealthFile, TheJudgementOfAFileByItsWordsAndItsAge) {
  // The stamp stays fixed and the moment of judging moves by `age`; a negative age puts that
  // moment before the stamp.
  const auto at = HealthFile::WallClock::time_point(std::chrono::seconds(Epoch));
  const std::string stamp = "written " + std::to_string(Epoch) + "\n";
  // An age of exactly StaleSeconds is still accepted, and one second more is not, whatever the
  // file's own verdict; the old words are then quoted in the answer. A file is recognised only
  // with a known verdict, a text line and a stamp made of digits alone, so "12x" is refused.
  const struct {
    std::string contents;
    std::chrono::seconds age;
    bool healthy;
    std::string text;
  } cases[] = {
      {"healthy\nport /dev/ttyUSB0 open\n" + stamp, 0s, true, "healthy: port /dev/ttyUSB0 open"},
      {"healthy\nport /dev/ttyUSB0 open\n" + stamp, std::chrono::seconds(StaleSeconds), true,
       "healthy: port /dev/ttyUSB0 open"},
      // A clock set back meanwhile: the file is no older for it.
      {"healthy\nstarting\n" + stamp, -3600s, true, "healthy: starting"},
      {"unhealthy\nport /dev/ttyUSB0 away for 31 s: not found\n" + stamp, 1s, false,
       "unhealthy: port /dev/ttyUSB0 away for 31 s: not found"},
      {"healthy\nport /dev/ttyUSB0 open\n" + stamp, std::chrono::seconds(StaleSeconds + 1), false,
       "not written for 91 s: the monitor is stuck or has stopped (it was: healthy, port /dev/ttyUSB0 open)"},
      {"", 0s, false, "not a health file written by sensorctl monitor"},
      {"healthy\n", 0s, false, "not a health file written by sensorctl monitor"},
      {"fine\nport open\n" + stamp, 0s, false, "not a health file written by sensorctl monitor"},
      {"healthy\nport open\nwritten 12x\n", 0s, false, "not a health file written by sensorctl monitor"},
  };
  for (const auto& c : cases) {
    const HealthVerdict verdict = JudgeHealthFile(c.contents, at + c.age);
    EXPECT_EQ(verdict.healthy, c.healthy) << c.contents;
    EXPECT_EQ(verdict.text, c.text) << c.contents;
  }
}

}  // namespace
}  // namespace cfg::monitor
