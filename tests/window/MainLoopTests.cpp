// The main loop: a poll after every wake-up, the action, 50 ms, one more poll.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "fakes/ExpectedTexts.h"
#include "window/MainLoop.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

// Records what the loop does, in order.
class Journal : public LoopSteps, public SystemTimer, public EventSource {
 public:
  // One object plays event source, loop steps and timer, so all calls land in a single list and
  // their order across the three roles can be checked.
  void PollResponses() override { steps.push_back("poll"); }
  void HandleControlEvent(std::int32_t control) override {
    steps.push_back("action " + std::to_string(control));
  }
  // Leaves no entry, so the first pause looks the same in the journal as later ones.
  void RaiseResolution() override {}
  void Sleep(int ms) override { steps.push_back("pause " + std::to_string(ms)); }
  LoopWake WaitForEvent() override {
    steps.push_back("wait");
    // Without this guard a loop that missed the close request would take the front of an empty
    // deque, which is undefined. Handing out a close event after recording the failure lets the
    // test end.
    if (script.empty()) {
      ADD_FAILURE() << "the loop waited past the close request";
      return WindowEvent{EventKind::CloseEvent, 0, 0, 0};
    }
    LoopWake next = script.front();
    script.pop_front();
    return next;
  }

  // What successive waits return, either a plain wake-up or a window event; it should end with a
  // close event.
  std::deque<LoopWake> script;
  std::vector<std::string> steps;
};

WindowEvent Control(std::int32_t id) { return {EventKind::ControlEvent, id, 0x100, 0}; }
WindowEvent Close() { return {EventKind::CloseEvent, 0, 0x100, 0}; }

TEST(MainLoop, ClickPollsOnEveryWakeUpThenActsPausesAndPolls) {
  Journal journal;
  Pause pause(journal);
  // Button down, button up, then the control event queued during the up.
  journal.script = {PlainWakeUp{0x201}, PlainWakeUp{0x202}, Control(13), Close()};
  // The journal goes in twice, as the source of events and as the receiver of steps, and a third
  // time inside the pause.
  RunMainLoop(journal, journal, pause);
  EXPECT_EQ(journal.steps,
            (std::vector<std::string>{"wait", "poll", "wait", "poll", "wait", "poll",
                                      "action 13", "pause 50", "poll", "wait", "poll"}));
}

// The timer event carries identifier 7, yet no action follows: the kind decides, not the
// identifier.
TEST(MainLoop, OtherEventsAreWakeUpsOnly) {
  Journal journal;
  Pause pause(journal);
  journal.script = {WindowEvent{EventKind::Activate, 0, 0x100, 0},
                    WindowEvent{EventKind::Repaint, 0, 0x100, 0},
                    WindowEvent{EventKind::Timer, 7, 0x100, 0}, Close()};
  RunMainLoop(journal, journal, pause);
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"wait", "poll", "wait", "poll", "wait",
                                                     "poll", "wait", "poll"}));
}

// The loop does not know which controls do something. It hands on the identifier, then pauses and
// polls whatever the handler did.
TEST(MainLoop, ControlWithoutActionStillPausesAndPolls) {
  Journal journal;
  Pause pause(journal);
  journal.script = {Control(5), Close()};
  RunMainLoop(journal, journal, pause);
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"wait", "poll", "action 5", "pause 50",
                                                     "poll", "wait", "poll"}));
}

TEST(MainLoop, CloseEndsTheLoopAfterItsPollAndLaterEventsAreNeverTaken) {
  Journal journal;
  Pause pause(journal);
  journal.script = {Close(), Control(10)};
  RunMainLoop(journal, journal, pause);
  // The poll comes before the event is examined, so even the closing wake-up polls once.
  EXPECT_EQ(journal.steps, (std::vector<std::string>{"wait", "poll"}));
  EXPECT_EQ(journal.script.size(), 1u);
}

// The loop over the real controller and a module that answers late: the
// action's own check misses the answer, the loop's poll after it shows it.
class LoopWithModule : public SensorFixture, public EventSource {
 protected:
  // Unlike Journal this has no guard for an empty script, so each script must end with Close().
  LoopWake WaitForEvent() override {
    LoopWake next = script.front();
    script.pop_front();
    return next;
  }
  std::deque<LoopWake> script;
};

TEST_F(LoopWithModule, LateAckIsShownAfterTheExitAction) {
  FakeDevice& module = ConnectTo("COM5");
  // The answer is due 30 ms after the "R". The action pauses 10 ms, finds nothing and shows the
  // no-link box; the loop's 50 ms bring the clock to 60, and its following poll reads the "Y".
  module.AnswerTo("R", "Y", 30);
  boxes.answers = {IdYes};
  script = {Control(ExitButton), Close()};
  RunMainLoop(*this, controller(), system.pause);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, test::NoLinkText);
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(timer.sleeps, (std::vector<int>{10, 50}));
}

TEST_F(LoopWithModule, DataReportArrivingBetweenWakeUpsIsReadAtTheNextOne) {
  FakeDevice& module = ConnectTo("COM5");
  module.AnswerTo("D", "D3 30 +22.75 C", 200);  // long after the action's poll
  script = {Control(ReadButton), PlainWakeUp{0x200}, Close()};
  RunMainLoop(*this, controller(), system.pause);
  // The action, its pause and the two later wake-ups all happen before the 200 ms are over, so
  // nothing has been shown yet.
  EXPECT_TRUE(display.log.empty());

  // Adding the full delay makes the report due no matter how much time the first run used.
  clock.now += 200;  // the mouse moves over the window later on
  script = {PlainWakeUp{0x200}, Close()};
  RunMainLoop(*this, controller(), system.pause);
  // A plain wake-up is enough to show the report, since the poll does not depend on a window
  // event.
  ASSERT_EQ(display.log.size(), 1u);
  EXPECT_EQ(display.log.front(), "3 30 +22.75 C");
  EXPECT_EQ(display.GetText(ChannelCombo), "3");
  EXPECT_EQ(display.GetText(PeriodCombo), "30");
}

}  // namespace
}  // namespace cfg::test
