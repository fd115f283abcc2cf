#include "ExpectedSession.h"

#include <algorithm>

#include "fakes/ExpectedTexts.h"

namespace cfg::fuzz {

namespace {

using namespace cfg::test;  // the expected texts

constexpr Color Pending = Rgb(255, 158, 145);
constexpr Color Confirmed = Rgb(129, 254, 129);
constexpr Color Readout = Rgb(0, 255, 255);
constexpr Color Adjusted = Rgb(255, 183, 235);
constexpr Color PortLinked = Rgb(0, 200, 0);
constexpr Color Linked = Rgb(0, 206, 0);
constexpr Color Error = Rgb(255, 0, 0);
constexpr Color Delivered = Rgb(255, 0, 255);

constexpr int Yes = 6;

// Report bytes as text: everything up to the first zero byte.
std::string TextUpToZero(const Bytes& bytes) {
  std::string text;
  for (std::uint8_t b : bytes) {
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::string WithoutOuterSpaces(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::size_t first = 0;
  while (first < text.size() && text[first] == ' ') ++first;
  return text.substr(first);
}

// The number a list entry shows; no entry selected counts as 0.
std::uint8_t EntryNumber(const std::vector<std::string>& entries, int selected) {
  if (selected < 0) return 0;
  int number = 0;
  for (char c : entries[static_cast<std::size_t>(selected)]) number = number * 10 + (c - '0');
  return static_cast<std::uint8_t>(number);
}

bool IsCheckedExchange(std::int32_t control, int boxAnswer) {
  return control == 3 || control == 4 || (control == 15 && boxAnswer == Yes);
}

}  // namespace

void ExpectedSession::ApplyPoll(const PollRecord& poll) {
  if (poll.waiting <= 0) return;
  const std::uint8_t letter = poll.reads.front().got.front();
  lastResponse = letter == 0 ? std::string() : std::string(1, static_cast<char>(letter));
  lastLetter = lastResponse;
  const bool hasText = poll.reads.size() == 2 && !poll.reads[1].got.empty();
  switch (letter) {
    case '&':
      window.portStatusText = LinkEstablished;
      window.portStatusColor = PortLinked;
      break;
    case 'Y':
      window.linkStatusText = PacketDelivered;
      window.linkStatusColor = Delivered;
      break;
    case 'N':
      window.linkStatusText = PacketFailed;
      window.linkStatusColor = Error;
      break;
    case 'T':
      if (hasText) ShowTemperatureReport(TextUpToZero(poll.reads[1].got));
      break;
    case 'D':
      if (hasText) ShowDataReport(TextUpToZero(poll.reads[1].got));
      break;
    default: break;
  }
}

void ExpectedSession::ShowTemperatureReport(const std::string& text) {
  lastResponse = text;
  window.readout = text.substr(0, 8);
  window.logOldestFirst.push_back(text);
}

// A field selects an entry only when it matches one; a whole report (13
// characters) whose two fields both matched confirms the labels.
void ExpectedSession::ShowDataReport(const std::string& text) {
  lastResponse = text;
  const bool channelMatched = SelectByText(ChannelEntries, text.substr(0, 1), window.channelEntry);
  const bool periodMatched = SelectByText(
      PeriodEntries, text.size() < 3 ? std::string() : WithoutOuterSpaces(text.substr(2, 2)),
      window.periodEntry);
  window.readout = text.size() <= 9 ? text : text.substr(text.size() - 9);
  window.logOldestFirst.push_back(text);
  if (text.size() >= 13 && channelMatched && periodMatched) window.labelsBackground = Confirmed;
}

// The entries are digits only, so matching regardless of letter case is plain equality.
bool ExpectedSession::SelectByText(const std::vector<std::string>& entries,
                                   const std::string& text, int& selected) {
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i] == text) {
      selected = static_cast<int>(i);
      return true;
    }
  return false;
}

// How many polls take these bytes off the line: one a letter, except that a
// report letter with bytes behind it takes them all.
int ExpectedSession::ResponsesIn(const Bytes& waiting) {
  int responses = 0;
  for (std::size_t at = 0; at < waiting.size(); ++responses) {
    const bool report = waiting[at] == 'T' || waiting[at] == 'D';
    at = report ? waiting.size() : at + 1;
  }
  return responses;
}

void ExpectedSession::Send(const Bytes& bytes) {
  if (portOpen)
    writes.push_back(bytes);
  else
    boxes.push_back({PortErrorTitle, PortErrorText, 0x10});
}

ActionPolls ExpectedSession::BeginAction(std::int32_t control, int boxAnswer,
                                         const Bytes& waiting) {
  ActionPolls polls;
  switch (control) {
    case 3:
      portOpen = window.portEntry == 0;
      break;
    case 6:
    case 7: window.labelsBackground = Pending; break;
    case 10:
      Send({'B'});
      Send({EntryNumber(ChannelEntries, window.channelEntry)});
      Send({EntryNumber(PeriodEntries, window.periodEntry)});
      break;
    case 11:
    case 12:
      Send({'C'});
      Send({static_cast<std::uint8_t>(control == 11 ? 1 : 0)});
      window.readoutBackground = Adjusted;
      break;
    case 13: Send({'D'}); break;
    case 15: boxes.push_back({Title, ConfirmText, 0x134}); break;
    default: break;
  }
  if (IsCheckedExchange(control, boxAnswer)) {
    // Every response already waiting is taken before the command goes out,
    // one poll each; with none waiting, one poll looks and finds nothing.
    polls.checkedExchange = true;
    polls.beforeCommand = portOpen ? std::max(1, ResponsesIn(waiting)) : 0;
    polls.afterCommand = LoopPolls();
  }
  return polls;
}

void ExpectedSession::BeginCheckedExchange(std::int32_t control) {
  // What waited is not this command's answer, nor is an earlier exchange's.
  lastResponse.clear();
  lastLetter.clear();
  switch (control) {
    case 3:
      // The port now in use has not answered yet; one that did not open is
      // shown as the scan shows a port without the module.
      if (portOpen) {
        window.portStatusText.clear();
      } else {
        window.portStatusText = ModuleNotFound;
        window.portStatusColor = Error;
      }
      Send({'A'});
      break;
    case 4: Send({'E'}); break;
    case 15: Send({'R'}); break;
    default: break;
  }
}

// A check counts only the letter of a response read after its command.
void ExpectedSession::FinishAction(std::int32_t control, int boxAnswer) {
  if (control == 3 && lastLetter == "&") {
    window.linkStatusText = LinkEstablished;
    window.linkStatusColor = Linked;
  } else if (control == 4 && lastLetter == "Y") {
    window.labelsBackground = Confirmed;
    window.readoutBackground = Readout;
  } else if (control == 15 && boxAnswer == Yes) {
    boxes.push_back({Title, lastLetter == "Y" ? OperatingModeText : NoLinkText, 0});
  }
}

}  // namespace cfg::fuzz
