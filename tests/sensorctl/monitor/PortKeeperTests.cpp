// How the monitor's port keeper waits for a port that does not open: one
// notice per change of the reason, never one per attempt; the port opened
// again by name; a stop or the end of the time ends the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "sensorctl/monitor/MonitorObservers.h"
#include "sensorctl/monitor/PortKeeper.h"
#include "sensorctl/monitor/PortNotices.h"

namespace cfg::monitor {
namespace {

class IdleChannel : public WaitableChannel {
 public:
  std::int32_t AvailableInput() override { return 0; }
  std::int32_t Read(std::uint8_t*, std::int32_t) override { return 0; }
  std::int32_t Write(const std::uint8_t*, std::int32_t count) override { return count; }
  InputWait WaitForInput(int) override { return InputWait::Quiet; }
};

// What the observer heard, one word a call.
class Heard : public core::MonitorObserver {
 public:
  void PortOpened(const std::string& port) override { calls.push_back("opened " + port); }
  void PortWaiting(const std::string& port, const std::string& reason) override {
    calls.push_back("waiting " + port + " | " + reason);
  }
  void LoopAlive() override { ++alive; }
  std::vector<std::string> calls;
  int alive = 0;
};

// The opener's answers, one an attempt: an error text, or "" for a port that opens.
struct Script {
  std::deque<std::string> answers;
  std::vector<std::string> names;  // the name of every attempt
  PortKeeper::Opener Opener() {
    return [this](const std::string& name) -> core::Expected<std::unique_ptr<WaitableChannel>> {
      names.push_back(name);
      const std::string answer = answers.empty() ? std::string("x: not found") : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (answer.empty()) return std::unique_ptr<WaitableChannel>(std::make_unique<IdleChannel>());
      return core::Outcome::Failure(core::PortUnavailable, answer);
    };
  }
};

const auto Forever = [] { return PortKeeper::Clock::now() + std::chrono::hours(1); };

TEST(PortKeeper, SaysEachChangeOfTheReasonOnceAndOpensTheSameNameAgain) {
  const std::string p = "/dev/serial/by-id/usb-x";
  // (what the attempts answer, what the observer hears)
  struct Case {
    std::vector<std::string> answers;
    std::vector<std::string> heard;
  } cases[] = {
      {{""}, {"opened " + p}},
      {{p + ": not found (no such device)", p + ": not found (no such device)", p + ": not found (no such device)", ""},
       {"waiting " + p + " | not found (no such device)", "opened " + p}},
      {{p + ": not found", p + ": permission denied; group 'dialout'", p + ": permission denied; group 'dialout'",
        p + ": busy: another program holds it", p + ": busy: another program holds it", ""},
       {"waiting " + p + " | not found", "waiting " + p + " | permission denied; group 'dialout'",
        "waiting " + p + " | busy: another program holds it", "opened " + p}},
      // Back to a reason said before: a change all the same.
      {{p + ": busy", p + ": not found", p + ": busy", ""},
       {"waiting " + p + " | busy", "waiting " + p + " | not found", "waiting " + p + " | busy", "opened " + p}},
      // The same cause with other details (a mode changed while still denied) is no change.
      {{p + ": permission denied; only its owner (mode 0600)", p + ": permission denied; only its owner (mode 0000)", ""},
       {"waiting " + p + " | permission denied; only its owner (mode 0600)", "opened " + p}},
      // An error that does not name the port is said whole.
      {{"no port given", ""}, {"waiting " + p + " | no port given", "opened " + p}},
  };
  for (const auto& c : cases) {
    Script script{{c.answers.begin(), c.answers.end()}, {}};
    Heard heard;
    std::vector<int> waits;
    PortKeeper keeper(p, script.Opener(), [&](int ms) { return waits.push_back(ms), false; }, heard, 150);
    ASSERT_NE(keeper.Open(Forever()), nullptr);
    EXPECT_EQ(heard.calls, c.heard) << c.answers.size() << " attempts";
    EXPECT_EQ(script.names, std::vector<std::string>(c.answers.size(), p));
    // One wait of the retry interval after every failed attempt, and a sign of life.
    EXPECT_EQ(waits, std::vector<int>(c.answers.size() - 1, 150));
    EXPECT_EQ(heard.alive, static_cast<int>(c.answers.size()) - 1);
  }
}

TEST(PortKeeper, ALostPortIsOpenedAgainAndItsReasonSaidAfreshEvenIfTheSame) {
  const std::string p = "/dev/ttyUSB0";
  Script script{{p + ": not found", "", p + ": not found", p + ": not found", ""}, {}};
  Heard heard;
  PortKeeper keeper(p, script.Opener(), [](int) { return false; }, heard);
  WaitableChannel* first = keeper.Open(Forever());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(keeper.Open(Forever()), first);  // open: no new attempt
  EXPECT_EQ(script.names.size(), 2u);
  keeper.Lost();
  EXPECT_EQ(keeper.Channel(), nullptr);
  ASSERT_NE(keeper.Open(Forever()), nullptr);
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"waiting " + p + " | not found", "opened " + p,
                                                   "waiting " + p + " | not found", "opened " + p}));
}

TEST(PortKeeper, ALostPortBackAtTheFirstTryIsToldAsAwayOnceAndOpenAgain) {
  const std::string p = "/dev/ttyUSB0";
  // Found back at once twice, then after a wait: that one says its own reason alone.
  Script script{{"", "", "", p + ": not found", ""}, {}};
  Heard heard;
  std::vector<std::string> said;
  PortNotices notices([&](const std::string& line) { said.push_back(line); });
  MonitorObservers both;
  both.Add(heard);
  both.Add(notices);
  PortKeeper keeper(p, script.Opener(), [](int) { return false; }, both);
  ASSERT_NE(keeper.Open(Forever()), nullptr);
  for (int replug = 0; replug < 3; ++replug) {
    keeper.Lost();
    ASSERT_NE(keeper.Open(Forever()), nullptr);
    EXPECT_NE(keeper.Open(Forever()), nullptr);  // open: nothing more is told
  }
  const std::string away = "waiting " + p + " | went away";
  EXPECT_EQ(heard.calls, (std::vector<std::string>{"opened " + p, away, "opened " + p, away, "opened " + p,
                                                   "waiting " + p + " | not found", "opened " + p}));
  EXPECT_EQ(said, (std::vector<std::string>{p + ": went away", p + ": open again", p + ": went away",
                                            p + ": open again", "waiting for " + p + ": not found",
                                            p + ": open again"}));
}

TEST(PortKeeper, AStopOrTheEndOfTheTimeEndsTheWait) {
  const std::string p = "COM3";
  {
    Script script;
    Heard heard;
    int waits = 0;
    PortKeeper keeper(p, script.Opener(), [&](int) { return ++waits == 3; }, heard);
    EXPECT_EQ(keeper.Open(Forever()), nullptr);
    EXPECT_EQ(waits, 3);
    EXPECT_EQ(heard.calls.size(), 1u);  // said once, whatever the attempts
  }
  {
    Script script;
    Heard heard;
    std::vector<int> waits;
    PortKeeper keeper(p, script.Opener(), [&](int ms) { return waits.push_back(ms), false; }, heard, 100);
    // 30 ms left: the one wait is cut to what is left, and then it ends.
    const auto end = PortKeeper::Clock::now() + std::chrono::milliseconds(30);
    EXPECT_EQ(keeper.Open(end), nullptr);
    ASSERT_FALSE(waits.empty());
    EXPECT_LE(waits.front(), 30);
    EXPECT_GE(PortKeeper::Clock::now(), end - std::chrono::milliseconds(1));
  }
}

TEST(PortKeeper, AWindowsNameGivenWithItsDevicePrefixIsNotRepeatedInTheReason) {
  Script script{{"COM12: not found (no such port)", ""}, {}};
  Heard heard;
  PortKeeper keeper("\\\\.\\COM12", script.Opener(), [](int) { return false; }, heard);
  ASSERT_NE(keeper.Open(Forever()), nullptr);
  EXPECT_EQ(heard.calls.front(), "waiting \\\\.\\COM12 | not found (no such port)");
}

TEST(PortKeeper, APortAdoptedFromTheStartIsOpenAndReported) {
  Script script;
  Heard heard;
  PortKeeper keeper("/dev/ttyACM0", script.Opener(), [](int) { return false; }, heard);
  keeper.Adopt(std::make_unique<IdleChannel>());
  EXPECT_NE(keeper.Open(Forever()), nullptr);
  EXPECT_TRUE(script.names.empty());
  EXPECT_EQ(heard.calls, std::vector<std::string>{"opened /dev/ttyACM0"});
}

}  // namespace
}  // namespace cfg::monitor
