// The action behind each control, with answers that come in time, late or never.
#include <gtest/gtest.h>

#include "fakes/ExpectedTexts.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

class Actions : public SensorFixture {
 protected:
  // What the main loop does after every action: 50 ms, then one more poll.
  void AfterAction() {
    // The pause moves time past the delay of a late answer, and the poll then reads it.
    system.pause(50);
    controller().PollResponses();
  }
  // Leaves an Ack from an earlier exchange in the last response.
  void LeaveStaleAck(FakeDevice& module) {
    // The last response outlives the exchange it came from. Tests use this to show that an old Y
    // is not taken for the answer to a new command.
    module.Arrive("Y");
    controller().PollResponses();
    ASSERT_EQ(last(), "Y");
  }
};

TEST_F(Actions, SendButtonStoresValuesAndChangesNoColor) {
  FakeDevice& module = ConnectTo("COM5");
  display.SetText(ChannelCombo, "6");
  display.SetText(PeriodCombo, "60");
  controller().HandleControlEvent(SendButton);
  // "B", then channel 6 and period 60 as raw bytes.
  EXPECT_EQ(module.writes, (std::vector<Bytes>{{0x42}, {0x06}, {0x3C}}));
  EXPECT_EQ(controller().ChannelValue(), 6);
  EXPECT_EQ(controller().PeriodValue(), 60);
  EXPECT_TRUE(display.colorChanges.empty());
  // Sending does not wait for an answer, unlike the store and the exit; a later poll picks it up.
  EXPECT_TRUE(timer.sleeps.empty());
}

TEST_F(Actions, SendButtonAnswerIsShownByTheNextPoll) {
  FakeDevice& module = ConnectTo("COM5");
  // The N becomes readable only after 20 ms, when the action has already returned without
  // sleeping. The 50 ms in AfterAction passes that point, so its poll shows the failure.
  module.Arrive("N", 20);
  controller().HandleControlEvent(SendButton);
  EXPECT_EQ(display.GetText(linkStatusText), "");
  AfterAction();
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketFailed);
}

TEST_F(Actions, NoPortBoxesPerActionAndTheActionGoesOn) {
  struct Case {
    ControlId control;
    std::size_t portBoxes;
  };
  // One box for each failed write: sending makes three writes, a correction step two and the store
  // one, as the tests with an open port show. A failed write therefore does not stop the ones
  // after it.
  for (const Case c : {Case{SendButton, 3}, Case{PlusButton, 2}, Case{MinusButton, 2},
                       Case{ReadButton, 1}, Case{WriteButton, 1}}) {
    // Cleared for each control, so the count belongs to one action alone.
    boxes.shown.clear();
    controller().HandleControlEvent(c.control);
    EXPECT_EQ(boxes.shown.size(), c.portBoxes) << "control " << c.control;
    for (const auto& box : boxes.shown) EXPECT_EQ(box.text, test::PortErrorText);
  }
  // The correction step still colors the readout; the store still waited and checked.
  EXPECT_EQ(display.Background(temperatureField), AdjustedColor);
  // Of the five actions only the store sleeps, hence a single entry.
  EXPECT_EQ(timer.sleeps, (std::vector<int>{50}));
}

TEST_F(Actions, PlusTwiceThenAcknowledgedStore) {
  FakeDevice& module = ConnectTo("COM5");
  // The 20 ms delay falls inside the store's 50 ms wait, so the Y is there when the store checks.
  module.AnswerTo("E", "Y", 20);
  controller().HandleControlEvent(PlusButton);
  // The readout is colored by the press itself; the module has answered nothing at this point.
  EXPECT_EQ(display.Background(temperatureField), Rgb(255, 183, 235));
  controller().HandleControlEvent(PlusButton);
  controller().HandleControlEvent(WriteButton);
  // "C" with the up step 1, twice, then "E".
  EXPECT_EQ(module.writes, (std::vector<Bytes>{{0x43}, {0x01}, {0x43}, {0x01}, {0x45}}));
  // The acknowledged store replaces the correction color and also confirms both labels.
  EXPECT_EQ(display.Background(temperatureField), Rgb(0, 255, 255));
  EXPECT_EQ(display.Background(channelLabel), Rgb(129, 254, 129));
  EXPECT_EQ(display.Background(periodLabel), Rgb(129, 254, 129));
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(display.TextColor(linkStatusText), DeliveredColor);
  EXPECT_EQ(timer.sleeps, (std::vector<int>{50}));
}

TEST_F(Actions, StoreAnsweredByNakChangesNoColor) {
  FakeDevice& module = ConnectTo("COM5");
  // The N arrives within the store's wait, so it is read and shown as a failed packet. The colors
  // change only on a Y.
  module.AnswerTo("E", "N", 20);
  controller().HandleControlEvent(WriteButton);
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketFailed);
  EXPECT_EQ(display.TextColor(linkStatusText), ErrorColor);
  EXPECT_EQ(display.Background(temperatureField), NoColor);
  EXPECT_EQ(display.Background(channelLabel), NoColor);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Actions, StaleAckDoesNotConfirmAStoreNobodyAnswered) {
  FakeDevice& module = ConnectTo("COM5");
  LeaveStaleAck(module);
  controller().HandleControlEvent(WriteButton);
  // The last response still holds the old Y, but the module sent nothing after this E, so labels
  // and readout stay as they were.
  EXPECT_EQ(display.Background(channelLabel), NoColor);
  EXPECT_EQ(display.Background(temperatureField), NoColor);
  EXPECT_EQ(module.writes, (std::vector<Bytes>{{'E'}}));
}

TEST_F(Actions, LateStoreAckIsShownButDecidesNothing) {
  FakeDevice& module = ConnectTo("COM5");
  // At 60 ms the answer misses the check made after 50 ms. The pause in AfterAction brings the
  // time to 100 ms, so the poll shows the delivery, but the store's decision is not made again.
  module.AnswerTo("E", "Y", 60);
  controller().HandleControlEvent(WriteButton);
  AfterAction();
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(display.Background(channelLabel), NoColor);
}

TEST_F(Actions, ChoosingChannelOrPeriodMarksLabelsPending) {
  for (ControlId list : {ChannelCombo, PeriodCombo}) {
    // Cleared for each list, so the two changes counted below are one per label for this single
    // event.
    display.colorChanges.clear();
    controller().HandleControlEvent(list);
    EXPECT_EQ(display.Background(channelLabel), Rgb(255, 158, 145));
    EXPECT_EQ(display.Background(periodLabel), Rgb(255, 158, 145));
    EXPECT_EQ(display.colorChanges.size(), 2u);
  }
  // No port is open here, so an attempted write would have raised the port error box. None
  // appears, which shows that choosing a value sends nothing.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Actions, ExitAnsweredNoSendsNothing) {
  FakeDevice& module = ConnectTo("COM5");
  boxes.answers = {IdNo};
  controller().HandleControlEvent(ExitButton);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].title, Title);
  EXPECT_EQ(boxes.shown[0].text, ConfirmText);
  // MB_YESNO 0x4 | MB_ICONWARNING 0x30 | MB_DEFBUTTON2 0x100, as winuser.h defines them.
  EXPECT_EQ(boxes.shown[0].flags, 0x134u);
  EXPECT_TRUE(module.writes.empty());
  // A refused exit returns before it touches the display at all.
  EXPECT_EQ(display.operations, 0);
}

TEST_F(Actions, ExitWhoseBoxCannotBeShownSendsNothing) {
  FakeDevice& module = ConnectTo("COM5");
  // MessageBox returns 0 when it fails. That must not pass for a yes, so the R is not sent.
  boxes.answers = {0};
  controller().HandleControlEvent(ExitButton);
  EXPECT_TRUE(module.writes.empty());
}

TEST_F(Actions, ExitYesWithAckInTime) {
  FakeDevice& module = ConnectTo("COM5");
  // The Y arrives after 5 ms, inside the exit's single 10 ms wait.
  module.AnswerTo("R", "Y", 5);
  boxes.answers = {IdYes};
  controller().HandleControlEvent(ExitButton);
  EXPECT_EQ(module.writes, (std::vector<Bytes>{{'R'}}));
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  // The first box is the confirmation, the second the outcome.
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].title, Title);
  EXPECT_EQ(boxes.shown[1].text, OperatingModeText);
  EXPECT_EQ(boxes.shown[1].flags, 0u);
  EXPECT_EQ(timer.sleeps, (std::vector<int>{10}));
}

TEST_F(Actions, ExitYesWithLateAck) {
  FakeDevice& module = ConnectTo("COM5");
  // At 15 ms the answer misses the check made after 10 ms, so the outcome box reports no link. The
  // later poll still shows the delivery, but raises no third box.
  module.AnswerTo("R", "Y", 15);
  boxes.answers = {IdYes};
  controller().HandleControlEvent(ExitButton);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, NoLinkText);
  EXPECT_EQ(boxes.shown[1].flags, 0u);
  EXPECT_EQ(display.GetText(linkStatusText), "");
  AfterAction();
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(Actions, ExitStaleAckDoesNotReportOperatingMode) {
  FakeDevice& module = ConnectTo("COM5");
  LeaveStaleAck(module);
  boxes.answers = {IdYes};
  controller().HandleControlEvent(ExitButton);
  ASSERT_EQ(boxes.shown.size(), 2u);
  // The Y from the earlier exchange is still the last response, but only one read after the R may
  // report the operating mode.
  EXPECT_EQ(boxes.shown[1].text, NoLinkText);
}

TEST_F(Actions, ExitNakReportsNoLink) {
  FakeDevice& module = ConnectTo("COM5");
  module.AnswerTo("R", "N", 2);
  boxes.answers = {IdYes};
  controller().HandleControlEvent(ExitButton);
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketFailed);
  // An answer in time is not enough: the N is shown as a failed packet and the outcome is still no
  // link.
  EXPECT_EQ(boxes.shown.back().text, NoLinkText);
}

TEST_F(Actions, ExitWithNoPortShowsPortBoxThenNoLink) {
  boxes.answers = {IdYes};
  controller().HandleControlEvent(ExitButton);
  // Confirmation, port error, outcome: the failed write of the R does not end the action early.
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[1].text, test::PortErrorText);
  EXPECT_EQ(boxes.shown[2].text, NoLinkText);
}

// Starts with COM1 open and selected, and COM3 present but closed. A test selects index 1 and then
// sends the list's event, since selecting alone does not run the action. The module pointer refers
// to the device on COM3.
class PortChange : public Actions {
 protected:
  void SetUp() override {
    ports.Add("COM1");
    module = &ports.Add("COM3");
    display.AddItem(PortCombo, -1, "COM1");
    display.AddItem(PortCombo, -1, "COM3");
    display.SelectItem(PortCombo, 0);
    ASSERT_TRUE(system.link.Open("COM1", ModuleLinkSettings));
  }
  FakeDevice* module = nullptr;
};

TEST_F(PortChange, ReopensTheChosenPortAndSendsTheLinkCheck) {
  display.SelectItem(PortCombo, 1);
  controller().HandleControlEvent(PortCombo);
  // The old port must be released as well as the new one taken.
  EXPECT_FALSE(ports.Device("COM1").held);
  EXPECT_TRUE(module->held);
  EXPECT_EQ(module->writes, (std::vector<Bytes>{{'A'}}));
  EXPECT_TRUE(timer.sleeps.empty());  // polled at once
}

TEST_F(PortChange, ImmediateAnswerShowsLinkEstablished) {
  // A delay of 0 makes the answer readable as soon as the A is written. The check needs that,
  // because this action polls without sleeping.
  module->AnswerTo("A", "&", 0);
  display.SelectItem(PortCombo, 1);
  controller().HandleControlEvent(PortCombo);
  EXPECT_EQ(display.GetText(linkStatusText), test::LinkEstablished);
  EXPECT_EQ(display.TextColor(linkStatusText), Rgb(0, 206, 0));
  // The two fields use different greens: 206 for the link status, 200 for the port status.
  EXPECT_EQ(display.TextColor(PortStatusText), Rgb(0, 200, 0));
}

TEST_F(PortChange, LinkedLeftFromTheScanNoLongerPassesForTheNewPort) {
  // The & is read from COM1 and stays as the last response across the port change. COM3 never
  // answers, so a link shown afterwards could come only from that leftover.
  ports.Device("COM1").Arrive("&");
  controller().PollResponses();  // as the scan's last poll left it
  ASSERT_EQ(last(), "&");
  display.SelectItem(PortCombo, 1);
  controller().HandleControlEvent(PortCombo);  // COM3 stays silent
  EXPECT_EQ(display.GetText(linkStatusText), "");
  EXPECT_EQ(display.TextColor(linkStatusText), NoColor);
}

TEST_F(PortChange, AnswerAfterTheCheckShowsInPortStatusOnly) {
  // Even 3 ms is too late for a check that does not sleep. The later poll reports the link in the
  // port status, while the link status keeps the outcome of the check.
  module->AnswerTo("A", "&", 3);
  display.SelectItem(PortCombo, 1);
  controller().HandleControlEvent(PortCombo);
  EXPECT_EQ(display.GetText(linkStatusText), "");
  AfterAction();
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
  EXPECT_EQ(display.TextColor(PortStatusText), PortLinkedColor);
  EXPECT_EQ(display.GetText(linkStatusText), "");
}

TEST_F(PortChange, PortThatFailsToReopenShowsThePortBox) {
  module->held = true;  // taken by another program since the scan
  display.SelectItem(PortCombo, 1);
  controller().HandleControlEvent(PortCombo);
  // COM1 has been given up by the time COM3 refuses to open, so the link ends with no port and
  // does not fall back to the old one.
  EXPECT_FALSE(system.link.IsOpen());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, test::PortErrorText);
}

// The scan found the module on COM1 and said so; the user now chooses COM3.
class PortStatusAfterAChange : public PortChange {
 protected:
  // Polling the & from COM1 fills the port status before the change, so each test can tell whether
  // the old claim survives it.
  void SetUp() override {
    PortChange::SetUp();
    ports.Device("COM1").Arrive("&");
    controller().PollResponses();
    ASSERT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
    display.SelectItem(PortCombo, 1);
  }
};

TEST_F(PortStatusAfterAChange, SilentPortClaimsNoLink) {
  controller().HandleControlEvent(PortCombo);
  // The change itself removes the old text, without waiting for a later poll, and the silent port
  // gives nothing to put in its place.
  EXPECT_EQ(display.GetText(PortStatusText), "");
  AfterAction();
  EXPECT_EQ(display.GetText(PortStatusText), "");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(PortStatusAfterAChange, PortThatFailsToReopenShowsModuleNotFound) {
  module->held = true;
  controller().HandleControlEvent(PortCombo);
  // A port that cannot be opened replaces the old claim with a red message, whereas one that opens
  // but stays silent leaves the field blank.
  EXPECT_EQ(display.GetText(PortStatusText), test::ModuleNotFound);
  EXPECT_EQ(display.TextColor(PortStatusText), Rgb(255, 0, 0));
}

TEST_F(PortStatusAfterAChange, AnswerToTheCheckShowsTheLinkAgain) {
  module->AnswerTo("A", "&", 0);
  controller().HandleControlEvent(PortCombo);
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
  EXPECT_EQ(display.TextColor(PortStatusText), PortLinkedColor);
}

TEST_F(PortStatusAfterAChange, LinkedWaitingBeforeTheCheckClaimsNoLink) {
  module->Arrive("&");  // on the new port before its check; it never answers the check
  controller().HandleControlEvent(PortCombo);
  EXPECT_EQ(display.GetText(PortStatusText), "");
  EXPECT_EQ(display.GetText(linkStatusText), "");
  // The stray & was taken out of the queue without counting as an answer, so it cannot be mistaken
  // for one by a later check.
  EXPECT_EQ(module->Waiting(), 0);
}

// The three checked exchanges, on the module's port COM3 with bytes already
// waiting in the input queue when the action runs.
struct CheckCase {
  // Also used as the generated test's name, so it may hold only letters, digits and underscores
  // and must be unique.
  const char* name;
  ControlId control;
  std::string waiting;  // in the input queue before the action
  std::string command;
  std::string reply;    // "" for none
  // Milliseconds after the command. To be seen by the check it must fit the action's wait: 50 for
  // the store, 10 for the exit, 0 for the port change.
  std::int64_t replyDelay;
  bool passes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class OnTheModulesPort : public PortChange {
 protected:
  void SetUp() override {
    PortChange::SetUp();
    display.SelectItem(PortCombo, 1);
    // Reopened directly and not through the list's action, which would write an A and spoil the
    // exact comparison of writes in the tests.
    system.discovery.ReopenSelectedPort();
    ASSERT_TRUE(module->held);
  }
};

class CheckedExchange : public OnTheModulesPort, public ::testing::WithParamInterface<CheckCase> {
 protected:
  // Each action reports success in its own place: a status text, a label's color, or the text of
  // the last box.
  bool CheckPassed(ControlId control) {
    switch (control) {
      case PortCombo: return display.GetText(linkStatusText) == test::LinkEstablished;
      case WriteButton: return display.Background(channelLabel) == ConfirmedColor;
      case ExitButton: return !boxes.shown.empty() && boxes.shown.back().text == OperatingModeText;
      default: return false;
    }
  }
};

TEST_P(CheckedExchange, CountsOnlyAnAnswerLetterReadAfterItsCommand) {
  const auto& c = GetParam();
  module->Arrive(c.waiting);
  // With an empty reply no answer is set up, so the module stays silent after the command.
  if (!c.reply.empty()) module->AnswerTo(c.command, c.reply, c.replyDelay);
  // Needed by the exit alone, which sends its command only after a yes.
  boxes.answers = {IdYes};
  controller().HandleControlEvent(c.control);
  EXPECT_EQ(CheckPassed(c.control), c.passes);
  EXPECT_EQ(module->writes, (std::vector<Bytes>{B(c.command)}));
  // Both what waited and the reply must have been read by the time the action returns.
  EXPECT_EQ(module->Waiting(), 0);
}

// In the first case the six Ys are read before the E is written; the N then arrives at 20 ms,
// within the 50 ms wait, and the check fails as it should. A Y left in the queue would have passed
// it. In "TY" the T opens a report, so the Y after it is text and not an answer.
INSTANTIATE_TEST_SUITE_P(
    Actions, CheckedExchange,
    ::testing::Values(
        // Answers waiting before the command are not this command's answers.
        CheckCase{"StoreAfterSixStrayAcksAnsweredByNak", WriteButton, "YYYYYY", "E", "N", 20, false},
        CheckCase{"ExitAfterAStrayAckAnsweredByNak", ExitButton, "Y", "R", "N", 5, false},
        CheckCase{"PortChangeAfterAStrayLinkedNotAnswered", PortCombo, "&", "A", "", 0, false},
        // Nor is a report whose text happens to be the answer letter.
        CheckCase{"StoreAnsweredByAReportWhoseTextIsY", WriteButton, "", "E", "TY", 20, false},
        CheckCase{"ExitAnsweredByAReportWhoseTextIsY", ExitButton, "", "R", "TY", 5, false},
        CheckCase{"PortChangeAnsweredByAReportWhoseTextIsLinked", PortCombo, "", "A", "T&", 0,
                  false},
        // What waited is taken first, so the real answer is the one checked.
        CheckCase{"StoreAckedAfterAStrayReport", WriteButton, "T+20.00 C", "E", "Y", 20, true},
        CheckCase{"ExitAckedAfterStrayNaks", ExitButton, "NNN", "R", "Y", 5, true},
        CheckCase{"PortChangeLinkedAfterStrayBytes", PortCombo, "?Y", "A", "&", 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnTheModulesPort, WhatWaitedBeforeACheckIsShownAsEveryPollShowsIt) {
  // The N is an answer letter by itself; the T opens a report that takes the rest. The log gets
  // the whole text after the T, the temperature field only the part before the semicolon.
  module->Arrive("NT+20.00 C;ok");
  module->AnswerTo("E", "Y", 20);
  controller().HandleControlEvent(WriteButton);
  ASSERT_EQ(display.log.size(), 1u);
  EXPECT_EQ(display.log.front(), "+20.00 C;ok");
  EXPECT_EQ(display.GetText(temperatureField), "+20.00 C");
  // The status ends with the Y that followed the command, not with the N that waited before it.
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(display.Background(channelLabel), ConfirmedColor);
  EXPECT_EQ(last(), "Y");
}

// A report with a blank period field leaves the period list on its entry,
// so what is sent next is an entry of the list, never 0.
TEST_F(Actions, SendAfterABlankPeriodReportSendsTheListsEntry) {
  FakeDevice& module = ConnectTo("COM5");
  display.SetText(PeriodCombo, "10");
  // D is followed by channel 4, blanks where the period would stand, and the temperature. The
  // channel list moves to 4 while the period list keeps 10, so the send writes 0x04 and 0x0A.
  module.Arrive("D4    +21.50 C");
  controller().PollResponses();
  controller().HandleControlEvent(SendButton);
  EXPECT_EQ(module.writes, (std::vector<Bytes>{{0x42}, {0x04}, {0x0A}}));
}

}  // namespace
}  // namespace cfg::test
