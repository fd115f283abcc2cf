// monitor --expect-period over a clock of the test's own: the notice after
// three sending periods without a reading, once, and again at the next
// reading; a port that is away does not count as a silent sensor.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "sensorctl/monitor/SilenceWatch.h"

namespace cfg::monitor {
namespace {

using namespace std::chrono_literals;

struct Fixture {
  SilenceWatch::Clock::time_point now{};
  std::vector<std::string> said;
  SilenceWatch Watch(int period) {
    return SilenceWatch(period, [this](const std::string& line) { said.push_back(line); },
                        [this] { return now; });
  }
};

TEST(SilenceWatch, SaysSoAfterThreePeriodsOnceAndAgainAtTheNextReading) {
  // (period, silence before the notice is due)
  for (int period : {1, 10, 60}) {
    Fixture f;
    SilenceWatch watch = f.Watch(period);
    const auto three = std::chrono::seconds(3 * period);
    watch.PortOpened("/dev/ttyUSB0");
    watch.ReadingReceived({});
    f.now += three - 1ms;
    watch.LoopAlive();
    EXPECT_TRUE(f.said.empty()) << period;
    f.now += 1ms;
    watch.LoopAlive();
    ASSERT_EQ(f.said.size(), 1u) << period;
    EXPECT_EQ(f.said[0], "/dev/ttyUSB0: no reading for " + std::to_string(3 * period) +
                             " s, 3 sending periods of " + std::to_string(period) +
                             " s (--expect-period): is the sensor sending?");
    f.now += 5 * three;
    watch.LoopAlive();
    EXPECT_EQ(f.said.size(), 1u) << "said once";
    f.now += 500ms;
    watch.ReadingReceived({});
    ASSERT_EQ(f.said.size(), 2u);
    const double quiet = std::chrono::duration<double>(6 * three + 500ms).count();
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", quiet);
    EXPECT_EQ(f.said[1], "/dev/ttyUSB0: readings again, after " + std::string(text) + " s without one");
    // And the clock starts again from that reading.
    f.now += three - 1ms;
    watch.LoopAlive();
    EXPECT_EQ(f.said.size(), 2u);
    f.now += 1ms;
    watch.LoopAlive();
    EXPECT_EQ(f.said.size(), 3u);
  }
}

TEST(SilenceWatch, ReadingsInTimeAndAPortAwayAreNotSilence) {
  Fixture f;
  SilenceWatch watch = f.Watch(2);
  watch.LoopAlive();  // not open yet
  f.now += 1h;
  watch.LoopAlive();
  watch.PortOpened("COM3");
  for (int i = 0; i < 10; ++i) {
    f.now += 5s;  // under 6 s between readings
    watch.LoopAlive();
    watch.ReadingReceived({});
  }
  watch.PortWaiting("COM3", "not found");
  f.now += 1h;
  watch.LoopAlive();
  EXPECT_TRUE(f.said.empty());
  // Back: the time counts from the opening, not from the last reading.
  watch.PortOpened("COM3");
  f.now += 5s;
  watch.LoopAlive();
  EXPECT_TRUE(f.said.empty());
  f.now += 1s;
  watch.LoopAlive();
  EXPECT_EQ(f.said.size(), 1u);
}

TEST(SilenceWatch, AfterAReopeningTheWaitStartsAgainAndTheQuietTimeCountsFromTheLastReading) {
  const std::string notice = "COM3: no reading for 30 s, 3 sending periods of 10 s (--expect-period): is the sensor sending?";
  Fixture f;
  SilenceWatch watch = f.Watch(10);
  watch.PortOpened("COM3");
  watch.ReadingReceived({});  // the last reading, at 0 s
  f.now += 5s;
  watch.PortWaiting("COM3", "not found");
  f.now += 100s;
  watch.LoopAlive();
  watch.PortOpened("COM3");  // at 105 s: three periods from here, not from the reading
  f.now += 29s;
  watch.LoopAlive();
  EXPECT_TRUE(f.said.empty());
  f.now += 1s;
  watch.LoopAlive();
  ASSERT_EQ(f.said, std::vector<std::string>{notice});
  // Said once: away and back again while silent, it is not said anew.
  watch.PortWaiting("COM3", "not found");
  f.now += 10s;
  watch.PortOpened("COM3");
  f.now += 40s;
  watch.LoopAlive();
  EXPECT_EQ(f.said.size(), 1u);
  f.now += 2500ms;
  watch.ReadingReceived({});  // at 187.5 s: quiet since the reading at 0 s, the time away included
  ASSERT_EQ(f.said.size(), 2u);
  EXPECT_EQ(f.said[1], "COM3: readings again, after 187.5 s without one");
}

}  // namespace
}  // namespace cfg::monitor
