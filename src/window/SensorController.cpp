// The action behind each control of the window.
#include <cstdlib>

#include "protocol/Answers.h"
#include "protocol/Letters.h"
#include "window/Palette.h"
#include "window/SensorController.h"
#include "window/Texts.h"

namespace cfg {

namespace {

// List texts are decimal numbers; a list with nothing selected gives "" and so 0.
std::uint8_t LowByteOfNumber(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  return static_cast<std::uint8_t>(static_cast<unsigned long>(value) & 0xFFu);
}

}  // namespace

void SensorController::HandleControlEvent(std::int32_t control) {
  switch (control) {
    case PortCombo: ChangePort(); break;
    case WriteButton: StoreInEeprom(); break;
    case PeriodCombo:
    case ChannelCombo: MarkParametersPending(); break;
    case SendButton: SendParameters(); break;
    case PlusButton: StepCorrection(CorrectionUp); break;
    case MinusButton: StepCorrection(CorrectionDown); break;
    case ReadButton: ReadSensorData(); break;
    case ExitButton: ReturnSensorToWork(); break;
    default: break;
  }
}

// Each checked exchange begins right before its command: what was already
// waiting, or an answer left from an earlier exchange, must not pass for this
// one's answer, and only an answer letter counts.

void SensorController::ChangePort() {
  discovery_.ReopenSelectedPort();
  reader_.BeginCheckedExchange();
  discovery_.ShowUncheckedPortStatus();
  sender_.SendCommand(LinkCheck);
  reader_.PollResponses();
  if (AnswerSaysDone(LinkCheck, reader_.LastLetter())) {
    display_.SetColor(controls_.linkStatusText, ColorKind::Text, LinkedColor);
    display_.SetText(controls_.linkStatusText, LinkEstablishedText);
  }
}

void SensorController::StoreInEeprom() {
  reader_.BeginCheckedExchange();
  sender_.SendCommand(StoreEeprom);
  pause_(StoreAnswerWaitMs);
  reader_.PollResponses();
  if (AnswerSaysDone(StoreEeprom, reader_.LastLetter())) {
    SetLabelsBackground(ConfirmedColor);
    display_.SetColor(controls_.temperatureField, ColorKind::Background, ReadoutColor);
  }
}

void SensorController::MarkParametersPending() { SetLabelsBackground(PendingColor); }

void SensorController::SendParameters() {
  period_ = LowByteOfNumber(display_.GetText(PeriodCombo));
  channel_ = LowByteOfNumber(display_.GetText(ChannelCombo));
  sender_.SendCommand(SetParameters);
  sender_.SendByte(channel_);
  sender_.SendByte(period_);
}

void SensorController::StepCorrection(int direction) {
  sender_.SendCommand(AdjustCorrection);
  sender_.SendByte(direction);
  display_.SetColor(controls_.temperatureField, ColorKind::Background, AdjustedColor);
}

void SensorController::ReadSensorData() { sender_.SendCommand(ReadData); }

void SensorController::ReturnSensorToWork() {
  const int answer = boxes_.ShowMessageBox(WindowTitle, ConfirmReturnToWorkText,
                                           MbYesNo | MbIconWarning | MbDefButton2);
  if (answer != IdYes) return;
  reader_.BeginCheckedExchange();
  sender_.SendCommand(ReturnToWork);
  pause_(ReturnToWorkAnswerWaitMs);
  reader_.PollResponses();
  if (AnswerSaysDone(ReturnToWork, reader_.LastLetter())) {
    boxes_.ShowMessageBox(WindowTitle, ReturnedToWorkText, MbOk);
  } else {
    boxes_.ShowMessageBox(WindowTitle, NoSensorLinkText);
  }
}

void SensorController::SetLabelsBackground(Color color) {
  display_.SetColor(controls_.channelLabel, ColorKind::Background, color);
  display_.SetColor(controls_.periodLabel, ColorKind::Background, color);
}

}  // namespace cfg
