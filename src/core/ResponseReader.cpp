#include "core/ResponseReader.h"

#include <cstdint>
#include <vector>

#include "core/Letters.h"
#include "core/Palette.h"
#include "core/ReportFields.h"

namespace cfg {

void ResponseReader::PollResponses() {
  if (!link_.IsOpen()) return;
  const std::int32_t waiting = link_.AvailableInput();
  if (waiting <= 0) return;

  // One zero-filled buffer for this poll alone; a report's text is read from
  // its start and never longer than waiting - 1, so it always ends in a zero.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(waiting) + 1, 0);
  const std::int32_t letterRead = link_.Read(buffer.data(), 1);
  lastResponse_ = TextOfBytes(buffer.data(), letterRead == 1 ? 1 : 0);

  auto readReportText = [&]() -> bool {
    const std::int32_t wanted = waiting - 1;
    const std::int32_t got = link_.Read(buffer.data(), wanted);
    if (got <= 0) return false;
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
}

void ResponseReader::ShowTemperatureReport() {
  display_.SetText(controls_.temperatureField,
                   FirstChars(lastResponse_, TemperatureReportReadoutLength));
  display_.AddItem(LogBox, 0, lastResponse_);
}

void ResponseReader::ShowDataReport() {
  display_.SetText(ChannelCombo, DataReportChannel(lastResponse_));
  display_.SetText(PeriodCombo, DataReportPeriod(lastResponse_));
  display_.SetText(controls_.temperatureField, DataReportReadout(lastResponse_));
  display_.AddItem(LogBox, 0, lastResponse_);
  display_.SetColor(controls_.channelLabel, ColorKind::Background, ConfirmedColor);
  display_.SetColor(controls_.periodLabel, ColorKind::Background, ConfirmedColor);
}

}  // namespace cfg
