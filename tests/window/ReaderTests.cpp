// The response reader: one response per poll, never a read beyond what waits.
#include <gtest/gtest.h>

#include "fakes/ExpectedTexts.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

// Each test puts bytes on the fake line with Arrive and calls Poll to let the reader take one
// response. Results are checked in three places: the last response, the display, and the bytes
// still waiting.
class Reader : public SensorFixture {
 protected:
  // Opens the link before every test, including those of the derived DataReportFields, so module
  // is never null in a test body.
  void SetUp() override { module = &ConnectTo("COM5"); }
  void Poll() { system.reader.PollResponses(); }
  FakeDevice* module = nullptr;
};

TEST_F(Reader, NothingWaitingChangesNothingWhateverLastResponseHeld) {
  module->Arrive("Y");
  Poll();
  // The counter covers all display calls, so an unchanged value proves that the idle poll did not
  // even rewrite the same text.
  const int operationsBefore = display.operations;
  Poll();
  EXPECT_EQ(last(), "Y");
  EXPECT_EQ(display.operations, operationsBefore);
}

TEST_F(Reader, ClosedPortIsNotRead) {
  module->Arrive("Y");
  system.link.Close();
  Poll();
  EXPECT_EQ(last(), "");
  EXPECT_EQ(display.operations, 0);
  // The byte stays on the device's side: a closed link ends the poll before any read.
  EXPECT_EQ(module->bytesRead, 0);
}

TEST_F(Reader, LinkedTakesOneByteAndLeavesTheRestForLaterPolls) {
  module->Arrive("&YN");
  Poll();
  EXPECT_EQ(last(), "&");
  EXPECT_EQ(display.GetText(PortStatusText), test::LinkEstablished);
  EXPECT_EQ(display.TextColor(PortStatusText), Rgb(0, 200, 0));
  // Single-letter answers take one byte although more wait, so "Y" and "N" each need a poll of
  // their own.
  EXPECT_EQ(module->Waiting(), 2);

  Poll();
  EXPECT_EQ(last(), "Y");
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_EQ(display.TextColor(linkStatusText), Rgb(255, 0, 255));

  Poll();
  EXPECT_EQ(last(), "N");
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketFailed);
  EXPECT_EQ(display.TextColor(linkStatusText), Rgb(255, 0, 0));
  EXPECT_EQ(module->Waiting(), 0);
}

TEST_F(Reader, TemperatureReportShowsFirstEightInReadoutAndAllInLog) {
  // The leading T selects the handling and is not part of the text. Twelve characters follow, of
  // which the first eight, "+23.45 C", go to the readout.
  module->Arrive("T+23.45 C;ok!");
  Poll();
  EXPECT_EQ(last(), "+23.45 C;ok!");
  EXPECT_EQ(display.GetText(temperatureField), "+23.45 C");
  ASSERT_EQ(display.log.size(), 1u);
  EXPECT_EQ(display.log.front(), "+23.45 C;ok!");
  EXPECT_EQ(module->Waiting(), 0);
}

TEST_F(Reader, ShortTemperatureReportIsShownWhole) {
  module->Arrive("T21.5C");
  Poll();
  EXPECT_EQ(display.GetText(temperatureField), "21.5C");
  EXPECT_EQ(display.log.front(), "21.5C");
}

// A T with nothing behind it is kept as a plain letter, and the reader does not remember it. What
// arrives later is therefore judged afresh: "2" means nothing, while "Y" counts as a real
// acknowledgement.
TEST_F(Reader, LoneReportLetterReadsNoTextAndItsTailComesAsLetters) {
  module->Arrive("T");
  Poll();
  EXPECT_EQ(last(), "T");
  EXPECT_TRUE(display.log.empty());
  EXPECT_EQ(display.GetText(temperatureField), "");

  // The tail of a report that was still arriving: one letter per poll.
  module->Arrive("2Y");
  Poll();
  EXPECT_EQ(last(), "2");
  Poll();
  EXPECT_EQ(last(), "Y");
  EXPECT_EQ(display.GetText(linkStatusText), test::PacketDelivered);
  EXPECT_TRUE(display.log.empty());
}

TEST_F(Reader, LoneDataLetterChangesNothingButLastResponse) {
  module->Arrive("D");
  Poll();
  EXPECT_EQ(last(), "D");
  EXPECT_EQ(display.operations, 0);
}

TEST_F(Reader, ReportTakesOnlyWhatWaitedAtItsPoll) {
  module->Arrive("T+20.00");
  // Due 5 ms later, so the poll sees eight bytes, T and seven of text, and must not wait for more.
  module->Arrive("Y", 5);  // arrives after the poll looked
  Poll();
  EXPECT_EQ(last(), "+20.00");
  clock.now += 5;
  Poll();
  EXPECT_EQ(last(), "Y");
}

// A report has no length or end mark; its text is whatever waited behind the letter. A "Y" that
// arrived by then is swallowed, and the delivery status is not set.
TEST_F(Reader, AnswerRightBehindAReportJoinsItsText) {
  module->Arrive("T+20.00Y");
  Poll();
  EXPECT_EQ(last(), "+20.00Y");
  EXPECT_EQ(display.log.front(), "+20.00Y");
  EXPECT_EQ(display.GetText(linkStatusText), "");
}

TEST_F(Reader, DataReportFillsListsReadoutLogAndConfirmsLabels) {
  // The channel is the first character, the period the third and fourth without spaces, and the
  // readout the last nine, " +21.50 C". The text has 13 characters, the least that confirms.
  module->Arrive("D6 20 +21.50 C");
  Poll();
  EXPECT_EQ(last(), "6 20 +21.50 C");
  EXPECT_EQ(display.GetText(ChannelCombo), "6");
  EXPECT_EQ(display.GetText(PeriodCombo), "20");
  EXPECT_EQ(display.GetText(temperatureField), " +21.50 C");
  EXPECT_EQ(display.log.front(), "6 20 +21.50 C");
  EXPECT_EQ(display.Background(channelLabel), Rgb(129, 254, 129));
  EXPECT_EQ(display.Background(periodLabel), Rgb(129, 254, 129));
}

// One data report and what the window must show after a single poll. The text leaves out the
// leading D, which the test adds.
struct DataReportCase {
  const char* name;
  std::string text;
  std::string channel;  // what ChannelCombo shows afterwards ("" for none)
  std::string period;
  std::string readout;
  bool confirmed;  // both labels ConfirmedColor afterwards
};

void PrintTo(const DataReportCase& c, std::ostream* os) { *os << c.name; }


// Deriving from Reader brings the opened port and Poll along.
class DataReportFields : public Reader, public ::testing::WithParamInterface<DataReportCase> {};

// The two lists are matched independently: in "7x30 +19.25 C" the channel 7 finds no item and
// stays at "1", while the period still moves to "30".
TEST_P(DataReportFields, SelectAndShow) {
  const auto& c = GetParam();
  module->Arrive("D" + c.text);
  Poll();
  EXPECT_EQ(display.GetText(ChannelCombo), c.channel);
  EXPECT_EQ(display.GetText(PeriodCombo), c.period);
  // The readout counts from the end, so a missing character shifts it: "4 15 +19.25C" gives "5
  // +19.25C", with the last digit of the period in front.
  EXPECT_EQ(display.GetText(temperatureField), c.readout);
  EXPECT_EQ(display.log.front(), c.text);
  // Both labels are held to the same flag: one matching field never confirms its own label alone.
  EXPECT_EQ(display.Background(channelLabel) == ConfirmedColor, c.confirmed);
  EXPECT_EQ(display.Background(periodLabel) == ConfirmedColor, c.confirmed);
}

// The lists start on "1" and "1"; a field that is blank or matches no item
// keeps that. Only a whole report (13 characters) whose channel and period
// both matched confirms.
INSTANTIATE_TEST_SUITE_P(
    Reader, DataReportFields,
    ::testing::Values(
        DataReportCase{"SpaceBeforeTwoDigits", "4 15 +19.25 C", "4", "15", " +19.25 C", true},
        DataReportCase{"OneDigitThenSpace", "3x5  +19.25 C", "3", "5", " +19.25 C", true},
        DataReportCase{"SpaceThenOneDigit", "2x 5 +19.25 C", "2", "5", " +19.25 C", true},
        DataReportCase{"ChannelSevenMatchesNothing", "7x30 +19.25 C", "1", "30", " +19.25 C",
                       false},
        DataReportCase{"BlankChannelMatchesNothing", " x30 +19.25 C", "1", "30", " +19.25 C",
                       false},
        DataReportCase{"PeriodNinetyNineMatchesNothing", "5x99 +19.25 C", "5", "1", " +19.25 C",
                       false},
        DataReportCase{"BlankPeriodKeepsTheList", "5x   +19.25 C", "5", "1", " +19.25 C", false},
        DataReportCase{"ThreeCharactersShareFields", "6x2", "6", "2", "6x2", false},
        DataReportCase{"CutShortBehindBothFields", "4 15 +1", "4", "15", "4 15 +1", false},
        DataReportCase{"TwelveCharactersAreOneShort", "4 15 +19.25C", "4", "15", "5 +19.25C",
                       false},
        DataReportCase{"LongerTextKeepsMiddleForLogOnly", "1x60--extra-- +19.25 C", "1", "60",
                       " +19.25 C", true},
        DataReportCase{"TwoCharactersHaveNoPeriod", "3x", "3", "1", "3x", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Reader, DataReportEmptiedByLeadingZeroKeepsTheListsAndConfirmsNothing) {
  // Four bytes wait behind the D, so this is handled as a report, unlike a lone D. Its text ends
  // at the zero and is empty, yet it still adds an empty line to the log.
  module->Arrive(Bytes{'D', 0, '5', ' ', '1'});
  Poll();
  EXPECT_EQ(last(), "");
  EXPECT_EQ(display.GetText(ChannelCombo), "1");
  EXPECT_EQ(display.GetText(PeriodCombo), "1");
  EXPECT_EQ(display.GetText(temperatureField), "");
  ASSERT_EQ(display.log.size(), 1u);
  EXPECT_EQ(display.log.front(), "");
  EXPECT_EQ(display.Background(periodLabel), NoColor);
  EXPECT_EQ(module->Waiting(), 0);  // the bytes behind the zero are taken off the line
}

// A report the poll cut short: its head selects what matched and confirms
// nothing; its tail comes one letter a poll, as before.
TEST_F(Reader, CutDataReportLeavesPendingLabelsPending) {
  system.controller.HandleControlEvent(ChannelCombo);  // the user chose: pending
  module->Arrive("D3 3");
  module->Arrive("0 +22.75 C", 5);
  Poll();
  EXPECT_EQ(display.GetText(ChannelCombo), "3");
  EXPECT_EQ(display.Background(channelLabel), PendingColor);
  // Choosing a channel alone already marks both labels as pending.
  EXPECT_EQ(display.Background(periodLabel), PendingColor);
  EXPECT_EQ(display.log.front(), "3 3");
  clock.now += 5;
  // The tail "0 +22.75 C" has ten characters and needs ten polls. None of them is a letter the
  // reader acts on, so the log keeps its single line.
  for (int i = 0; i < 10; ++i) Poll();
  EXPECT_EQ(module->Waiting(), 0);
  EXPECT_EQ(display.log.size(), 1u);
  EXPECT_EQ(display.Background(channelLabel), PendingColor);
}

TEST_F(Reader, ZeroByteEndsAReportText) {
  module->Arrive(Bytes{'T', '2', '1', 0, 'Y', 'Y'});
  Poll();
  EXPECT_EQ(last(), "21");
  EXPECT_EQ(display.log.front(), "21");
  // The two bytes behind the zero are read and dropped; left on the line, they would later pass
  // for acknowledgements.
  EXPECT_EQ(module->Waiting(), 0);
}

TEST_F(Reader, ZeroByteAsLetterEmptiesLastResponseOnly) {
  module->Arrive("Y");
  Poll();
  module->Arrive(Bytes{0});
  const int operationsBefore = display.operations;
  Poll();
  // A zero byte counts as a response and replaces the "Y" with an empty text, whereas a poll that
  // finds nothing leaves the last response alone.
  EXPECT_EQ(last(), "");
  EXPECT_EQ(display.operations, operationsBefore);
}

// An unknown letter also takes only itself off the line, so the "Z" behind it gets its own poll.
TEST_F(Reader, UnknownLetterReplacesLastResponseAndShowsNothing) {
  module->Arrive("Y");
  Poll();
  module->Arrive("?Z");
  const int operationsBefore = display.operations;
  Poll();
  EXPECT_EQ(last(), "?");
  Poll();
  EXPECT_EQ(last(), "Z");
  EXPECT_EQ(display.operations, operationsBefore);
}

TEST_F(Reader, LettersAreCaseSensitive) {
  module->Arrive("y");
  Poll();
  EXPECT_EQ(last(), "y");
  EXPECT_EQ(display.GetText(linkStatusText), "");
}

TEST_F(Reader, ReportLongerThanAnyLayoutIsTakenWhole) {
  std::string text(4000, 'x');
  // Replaces eight characters with eight, so the length stays at 4000.
  text.replace(0, 8, "+25.00 C");
  module->Arrive("T" + text);
  Poll();
  EXPECT_EQ(last(), text);
  EXPECT_EQ(display.GetText(temperatureField), "+25.00 C");
  EXPECT_EQ(display.log.front().size(), 4000u);
}

TEST_F(Reader, ReportsStackNewestOnTop) {
  for (const char* report : {"T+20.00 C", "T+20.50 C", "T+21.00 C"}) {
    module->Arrive(report);
    Poll();
  }
  ASSERT_EQ(display.log.size(), 3u);
  // New lines go in at the front, so index 0 is the latest report.
  EXPECT_EQ(display.log[0], "+21.00 C");
  EXPECT_EQ(display.log[1], "+20.50 C");
  EXPECT_EQ(display.log[2], "+20.00 C");
}

TEST_F(Reader, CyrillicReportTextPassesThroughAsSingleBytes) {
  module->Arrive("T+20 град");
  Poll();
  EXPECT_EQ(display.log.front(), "+20 град");
  // Four plain characters and four Cyrillic ones; in UTF-8 the same text would take twelve bytes.
  EXPECT_EQ(display.log.front().size(), 8u);  // one byte a letter
}

}  // namespace
}  // namespace cfg::test
