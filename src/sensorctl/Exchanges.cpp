#include "sensorctl/Exchanges.h"

#include "core/Letters.h"
#include "core/ReportFields.h"
#include "core/TemperatureValue.h"

namespace cfg::cli {

namespace {

// An argument goes on the line as its value: channel 3 is the byte 0x03.
std::string Command(const char* letter, std::initializer_list<int> arguments = {}) {
  std::string bytes = letter;
  for (int value : arguments) bytes += static_cast<char>(value & 0xFF);
  return bytes;
}

const std::string AckOrNak = std::string(Ack) + Nak;

}  // namespace

Outcome Exchanges::Exchange(const std::string& bytes, const std::string& answers,
                            const std::string& what, Response& answer) {
  if (!line_.Send(bytes)) return Outcome::Failure(PortUnavailable, port_ + ": went away (the write failed)");
  switch (line_.Await(answers, answer)) {
    case Awaited::Gone:
      return Outcome::Failure(PortUnavailable, port_ + ": went away");
    case Awaited::NoAnswer:
      return Outcome::Failure(NoAnswer, "no answer to " + what + " within " +
                                            std::to_string(line_.Timing().answerTimeoutMs) + " ms");
    case Awaited::Answer:
      break;
  }
  if (answer.letter == Nak[0])
    return Outcome::Failure(SensorRefused, "the sensor answered \"N\" to " + what);
  return {};
}

Outcome Exchanges::CheckLink() {
  Response answer;
  return Exchange(Command(LinkCheck), Linked, "the link check", answer);
}

Outcome Exchanges::SetParameters(int channel, int period) {
  Response answer;
  return Exchange(Command(cfg::SetParameters, {channel, period}), AckOrNak, "set", answer);
}

Outcome Exchanges::Adjust(bool up) {
  Response answer;
  return Exchange(Command(AdjustCorrection, {up ? CorrectionUp : CorrectionDown}), AckOrNak,
                  up ? "adjust up" : "adjust down", answer);
}

Outcome Exchanges::Store() {
  Response answer;
  return Exchange(Command(StoreEeprom), AckOrNak, "store", answer);
}

Outcome Exchanges::ReadData(SensorData& data) {
  Response answer;
  Outcome outcome = Exchange(Command(cfg::ReadData), std::string(DataReport) + Nak, "read", answer);
  if (!outcome.Ok()) return outcome;
  data.text = answer.text;
  data.channel = DataReportChannel(answer.text);
  data.period = DataReportPeriod(answer.text);
  data.readout = DataReportReadout(answer.text);
  data.temperature = DataReportValue(answer.text);
  return outcome;
}

Outcome Exchanges::ReturnToWork() {
  Response answer;
  return Exchange(Command(cfg::ReturnToWork), AckOrNak, "to-work", answer);
}

}  // namespace cfg::cli
