#include "window/ResponseDisplay.h"

#include "protocol/AllowedValues.h"
#include "protocol/Letters.h"
#include "protocol/ReportFields.h"
#include "window/Palette.h"
#include "window/Texts.h"

namespace cfg {

void ResponseDisplay::Show(const Response& response) {
  switch (response.letter) {
    case Linked[0]:
      display_.SetColor(PortStatusText, ColorKind::Text, PortLinkedColor);
      display_.SetText(PortStatusText, LinkEstablishedText);
      break;
    case TemperatureReport[0]:
      ShowTemperatureReport(response.text);
      break;
    case Ack[0]:
      display_.SetColor(controls_.linkStatusText, ColorKind::Text, DeliveredColor);
      display_.SetText(controls_.linkStatusText, PacketDeliveredText);
      break;
    case Nak[0]:
      display_.SetColor(controls_.linkStatusText, ColorKind::Text, ErrorColor);
      display_.SetText(controls_.linkStatusText, PacketFailedText);
      break;
    case DataReport[0]:
      ShowDataReport(response.text);
      break;
    default:
      break;  // a byte of no meaning
  }
}

void ResponseDisplay::ShowTemperatureReport(const std::string& text) {
  display_.SetText(controls_.temperatureField, FirstChars(text, TemperatureReportReadoutLength));
  display_.AddItem(LogBox, 0, text);
}

// A field selects only an entry it matches, so the lists always keep one the
// sensor's protocol has; only a whole report with both fields matched
// confirms them.
void ResponseDisplay::ShowDataReport(const std::string& text) {
  const std::string channel = DataReportChannel(text);
  const std::string period = DataReportPeriod(text);
  const bool channelMatched = IsAllowed(ChannelItems, channel);
  const bool periodMatched = IsAllowed(PeriodItems, period);
  if (channelMatched) display_.SetText(ChannelCombo, channel);
  if (periodMatched) display_.SetText(PeriodCombo, period);
  display_.SetText(controls_.temperatureField, DataReportReadout(text));
  display_.AddItem(LogBox, 0, text);
  if (text.size() < DataReportWholeLength || !channelMatched || !periodMatched) return;
  display_.SetColor(controls_.channelLabel, ColorKind::Background, ConfirmedColor);
  display_.SetColor(controls_.periodLabel, ColorKind::Background, ConfirmedColor);
}

}  // namespace cfg
