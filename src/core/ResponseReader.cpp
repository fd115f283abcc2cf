#include "core/ResponseReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/ControlLayout.h"
#include "core/Letters.h"
#include "core/Palette.h"
#include "core/ReportFields.h"

namespace cfg {

namespace {

// List entries are digits, so matching regardless of letter case, as the
// lists select, is plain equality.
template <std::size_t N>
bool IsEntry(const std::array<const char*, N>& entries, const std::string& text) {
  return std::find(entries.begin(), entries.end(), text) != entries.end();
}

}  // namespace

void ResponseReader::BeginCheckedExchange() {
  // No more than what waited at the first look: each poll that reads takes
  // at least a byte, so this ends even while a flood keeps the queue full,
  // and a read that fails ends it too.
  PollOutcome poll = Poll();
  std::int32_t left = poll.waiting - poll.taken;
  while (left > 0 && poll.taken > 0) {
    poll = Poll();
    left -= poll.taken;
  }
  lastResponse_.clear();
  lastLetter_.clear();
}

ResponseReader::PollOutcome ResponseReader::Poll() {
  PollOutcome outcome;
  if (!link_.IsOpen()) return outcome;
  const std::int32_t waiting = link_.AvailableInput();
  if (waiting <= 0) return outcome;
  outcome.waiting = waiting;

  // One zero-filled buffer for this poll alone; a report's text is read from
  // its start and never longer than waiting - 1, so it always ends in a zero.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(waiting) + 1, 0);
  const std::int32_t letterRead = link_.Read(buffer.data(), 1);
  if (letterRead == 1) outcome.taken = 1;
  lastResponse_ = TextOfBytes(buffer.data(), letterRead == 1 ? 1 : 0);
  lastLetter_ = lastResponse_;

  auto readReportText = [&]() -> bool {
    const std::int32_t wanted = waiting - 1;
    const std::int32_t got = link_.Read(buffer.data(), wanted);
    if (got <= 0) return false;
    outcome.taken += got;
    lastResponse_ = TextOfBytes(buffer.data(), static_cast<std::size_t>(got < wanted ? got : wanted));
    return true;
  };

  if (lastResponse_ == Linked) {
    display_.SetColor(PortStatusText, ColorKind::Text, PortLinkedColor);
    display_.SetText(PortStatusText, LinkEstablishedText);
  } else if (lastResponse_ == TemperatureReport) {
    if (readReportText()) ShowTemperatureReport();
  } else if (lastResponse_ == Ack) {
    display_.SetColor(controls_.linkStatusText, ColorKind::Text, DeliveredColor);
    display_.SetText(controls_.linkStatusText, PacketDeliveredText);
  } else if (lastResponse_ == Nak) {
    display_.SetColor(controls_.linkStatusText, ColorKind::Text, ErrorColor);
    display_.SetText(controls_.linkStatusText, PacketFailedText);
  } else if (lastResponse_ == DataReport) {
    if (readReportText()) ShowDataReport();
  }
  return outcome;
}

void ResponseReader::ShowTemperatureReport() {
  display_.SetText(controls_.temperatureField,
                   FirstChars(lastResponse_, TemperatureReportReadoutLength));
  display_.AddItem(LogBox, 0, lastResponse_);
}

// A field selects only an entry it matches, so the lists always keep one the
// sensor's protocol has; only a whole report with both fields matched
// confirms them.
void ResponseReader::ShowDataReport() {
  const std::string channel = DataReportChannel(lastResponse_);
  const std::string period = DataReportPeriod(lastResponse_);
  const bool channelMatched = IsEntry(ChannelItems, channel);
  const bool periodMatched = IsEntry(PeriodItems, period);
  if (channelMatched) display_.SetText(ChannelCombo, channel);
  if (periodMatched) display_.SetText(PeriodCombo, period);
  display_.SetText(controls_.temperatureField, DataReportReadout(lastResponse_));
  display_.AddItem(LogBox, 0, lastResponse_);
  if (lastResponse_.size() < DataReportWholeLength || !channelMatched || !periodMatched) return;
  display_.SetColor(controls_.channelLabel, ColorKind::Background, ConfirmedColor);
  display_.SetColor(controls_.periodLabel, ColorKind::Background, ConfirmedColor);
}

}  // namespace cfg
