#include "FuzzSession.h"

#include <algorithm>
#include <iterator>

#include "FuzzCheck.h"

namespace cfg::fuzz {

namespace {

// The EXIT confirmation's answers: Yes, No, a box that could not be shown, OK.
constexpr int BoxAnswers[] = {6, 7, 0, 1};
constexpr int LoopPauseAfterActionMs = 50;

constexpr ControlId ChannelLabel = test::TestControls.channelLabel;
constexpr ControlId PeriodLabel = test::TestControls.periodLabel;
constexpr ControlId TemperatureField = test::TestControls.temperatureField;
constexpr ControlId LinkStatusText = test::TestControls.linkStatusText;

}  // namespace

FuzzSession::FuzzSession(const SessionScript& script)
    : script_(script),
      module_(fakePorts_.Add(PortEntries[0])),
      system_({ports_, timer_, display_, boxes_}, test::TestControls),
      line_(script) {
  // The clock stands at 0, so each chunk's delay is its arrival time; times
  // never decrease, so the input queue holds the bytes in the order sent.
  std::size_t begin = 0;
  for (const Arrival& arrival : script.arrivals) {
    module_.Arrive(Bytes(script.line.begin() + begin, script.line.begin() + arrival.end),
                   arrival.time);
    begin = arrival.end;
  }
  for (const auto& name : PortEntries) display_.AddItem(PortCombo, -1, name);
  display_.SelectItem(PortCombo, 0);
  FUZZ_CHECK(system_.link.Open(PortEntries[0], ModuleLinkSettings), "the module's port did not open");
  pollLog_.lastResponse = [this] { return system_.reader.LastResponse(); };
}

void FuzzSession::Run() {
  for (const HostStep& step : script_.steps) {
    if (step.kind == HostStep::Kind::IdleThenPoll)
      IdleThenPoll(step.idleMs);
    else
      ControlEvent(step);
  }
  DrainLine();
  CheckWindow();
  CheckWholeLog();
  CheckSent();
}

void FuzzSession::IdleThenPoll(int milliseconds) {
  clock_.now += milliseconds;
  LoopPoll();
  CheckWindow();
}

void FuzzSession::ControlEvent(const HostStep& step) {
  const int boxAnswer = MakeUsersChoice(step);
  LoopPoll();  // the wake-up that takes the event polls before the action runs
  const ActionPolls polls =
      expected_.BeginAction(step.control, boxAnswer, line_.WaitingAt(clock_.now));
  system_.controller.HandleControlEvent(step.control);
  ReplayAction(step.control, polls);
  expected_.FinishAction(step.control, boxAnswer);
  boxes_.answers.clear();
  CheckWindow();
  CheckSent();
  system_.pause(LoopPauseAfterActionMs);
  LoopPoll();
  CheckWindow();
}

// What the user did that raised the event; returns the answer the EXIT box will get.
int FuzzSession::MakeUsersChoice(const HostStep& step) {
  auto choose = [&](ControlId list, std::size_t entries, int& expected) {
    expected = static_cast<int>(step.choice % entries);
    display_.SelectItem(list, expected);
  };
  switch (step.control) {
    case PortCombo: {
      // Either port, or no entry selected (as after a scan that found none).
      const int entry = step.choice % 3;
      expected_.window.portEntry = entry < 2 ? entry : -1;
      display_.SelectItem(PortCombo, expected_.window.portEntry);
      return 0;
    }
    case PeriodCombo: choose(PeriodCombo, PeriodEntries.size(), expected_.window.periodEntry); return 0;
    case ChannelCombo: choose(ChannelCombo, ChannelEntries.size(), expected_.window.channelEntry); return 0;
    case ExitButton: {
      const int answer = BoxAnswers[step.choice % std::size(BoxAnswers)];
      boxes_.answers = {answer};
      return answer;
    }
    default: return 0;
  }
}

void FuzzSession::LoopPoll() {
  system_.controller.PollResponses();
  Replay(static_cast<std::size_t>(expected_.LoopPolls()));
}

void FuzzSession::Replay(std::size_t expectedPolls) {
  FUZZ_CHECK(pollLog_.readsOutsidePolls == 0, "the line was read outside a poll");
  FUZZ_CHECK(pollLog_.polls.size() == expectedPolls, "a poll point polled other than once");
  CheckPolls(0, pollLog_.polls.size(), true);
}

// An action's polls: for a checked exchange, those that took what waited,
// then the exchange's beginning, then those after its command.
void FuzzSession::ReplayAction(std::int32_t control, const ActionPolls& polls) {
  const auto before = static_cast<std::size_t>(polls.beforeCommand);
  const auto after = static_cast<std::size_t>(polls.afterCommand);
  FUZZ_CHECK(pollLog_.readsOutsidePolls == 0, "the line was read outside a poll");
  FUZZ_CHECK(pollLog_.polls.size() == before + after,
             "an action polled other than once for each response waiting and once after its command");
  CheckPolls(0, before, false);
  if (polls.checkedExchange) expected_.BeginCheckedExchange(control);
  CheckPolls(before, before + after, true);
}

// Checks the recorded polls [first, end) against the line and the expected
// session; the last part of a step also clears the log for the next step.
void FuzzSession::CheckPolls(std::size_t first, std::size_t end, bool lastPart) {
  bool lastWasReport = false;
  for (std::size_t i = first; i < end; ++i) {
    const PollRecord& poll = pollLog_.polls[i];
    FUZZ_CHECK(poll.lastResponseBefore == expected_.lastResponse,
               "the last response differs from what the earlier polls read");
    line_.CheckPoll(poll);
    expected_.ApplyPoll(poll);
    lastWasReport = poll.reads.size() == 2;
  }
  if (!lastPart) return;
  pollLog_.polls.clear();
  FUZZ_CHECK(system_.reader.LastResponse() == expected_.lastResponse,
             "the last response differs from what the polls read");
  if (lastWasReport)
    FUZZ_CHECK(!display_.log.empty() && display_.log.front() == system_.reader.LastResponse(),
               "the newest log line is not the report just read");
  FUZZ_CHECK(module_.blockingReads == 0, "a read would have blocked");
  FUZZ_CHECK(module_.bytesRead == static_cast<std::int64_t>(line_.Consumed()),
             "bytes left the line outside the recorded reads");
}

// Every wake-up left after the script: the loop polls until the line is empty.
void FuzzSession::DrainLine() {
  if (!expected_.portOpen) return;
  clock_.now = std::max(clock_.now, line_.LastArrivalTime());
  for (std::size_t i = 0; i <= script_.line.size() && line_.ArrivedBy(clock_.now) > line_.Consumed();
       ++i) {
    LoopPoll();
    CheckWindow();
  }
  FUZZ_CHECK(line_.Consumed() == script_.line.size(), "polls left bytes on the line");
}

void FuzzSession::CheckWindow() {
  const ExpectedWindow& w = expected_.window;
  FUZZ_CHECK(display_.GetText(PortStatusText) == w.portStatusText, "port status text");
  FUZZ_CHECK(display_.TextColor(PortStatusText) == w.portStatusColor, "port status color");
  FUZZ_CHECK(display_.GetText(LinkStatusText) == w.linkStatusText, "link status text");
  FUZZ_CHECK(display_.TextColor(LinkStatusText) == w.linkStatusColor, "link status color");
  FUZZ_CHECK(display_.GetText(TemperatureField) == w.readout, "temperature readout");
  FUZZ_CHECK(display_.Background(TemperatureField) == w.readoutBackground, "readout background");
  FUZZ_CHECK(display_.Background(ChannelLabel) == w.labelsBackground, "channel label background");
  FUZZ_CHECK(display_.Background(PeriodLabel) == w.labelsBackground, "period label background");
  FUZZ_CHECK(display_.ListOf(PortCombo).selected == w.portEntry, "port list selection");
  FUZZ_CHECK(display_.ListOf(ChannelCombo).selected == w.channelEntry, "channel list selection");
  FUZZ_CHECK(display_.ListOf(PeriodCombo).selected == w.periodEntry, "period list selection");
  FUZZ_CHECK(display_.log.size() == w.logOldestFirst.size(), "log line count");
  if (!w.logOldestFirst.empty())
    FUZZ_CHECK(display_.log.front() == w.logOldestFirst.back(), "newest log line");
  CheckUntouchedControls();
}

// What neither the reader nor any action ever changes.
void FuzzSession::CheckUntouchedControls() {
  for (ControlId id : {WriteButton, SendButton, PlusButton, MinusButton, ReadButton, ExitButton,
                       ChannelLabel, PeriodLabel})
    FUZZ_CHECK(display_.GetText(id).empty(), "a button or label text changed");
  for (ControlId id : {TemperatureField, ChannelLabel, PeriodLabel, LogBox})
    FUZZ_CHECK(display_.TextColor(id) == NoColor, "an unexpected text color");
  for (ControlId id : {PortStatusText, LinkStatusText, LogBox})
    FUZZ_CHECK(display_.Background(id) == NoColor, "an unexpected background color");
  FUZZ_CHECK(display_.ListOf(PortCombo).items.size() == PortEntries.size() &&
                 display_.ListOf(ChannelCombo).items.size() == ChannelEntries.size() &&
                 display_.ListOf(PeriodCombo).items.size() == PeriodEntries.size(),
             "a list's entries changed");
}

void FuzzSession::CheckWholeLog() {
  FUZZ_CHECK(std::equal(display_.log.begin(), display_.log.end(), expected_.window.logOldestFirst.rbegin(),
                        expected_.window.logOldestFirst.rend()),
             "the log is not the reports read, newest first");
}

// The device saw exactly the commands the actions send, write by write, and
// the boxes shown are exactly the ones the actions show.
void FuzzSession::CheckSent() {
  FUZZ_CHECK(module_.writes.size() == expected_.writes.size(), "count of writes to the module");
  for (; writesChecked_ < expected_.writes.size(); ++writesChecked_)
    FUZZ_CHECK(module_.writes[writesChecked_] == expected_.writes[writesChecked_],
               "a write that no action sends");
  FUZZ_CHECK(boxes_.shown.size() == expected_.boxes.size(), "count of message boxes");
  for (; boxesChecked_ < expected_.boxes.size(); ++boxesChecked_) {
    const auto& shown = boxes_.shown[boxesChecked_];
    const auto& wanted = expected_.boxes[boxesChecked_];
    FUZZ_CHECK(shown.title == wanted.title && shown.text == wanted.text && shown.flags == wanted.flags,
               "a message box other than the action shows");
  }
}

}  // namespace cfg::fuzz
