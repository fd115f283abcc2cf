#include "sensorctl/line/Exchanges.h"

#include "protocol/Answers.h"
#include "protocol/Commands.h"
#include "protocol/Letters.h"
#include "protocol/ReportFields.h"
#include "protocol/TemperatureValue.h"
#include "sensorctl/line/ControlEscapes.h"
#include "sensorctl/line/Cp1251.h"

namespace cfg::line {

core::Outcome Exchanges::Exchange(const char* command, std::initializer_list<std::int32_t> arguments,
                            const std::string& what, ReceivedResponse& answer) {
  if (!line_.Send(CommandBytes(command, arguments)))
    return core::Outcome::Failure(core::PortUnavailable, port_ + ": went away (the write failed)",
                            "went away (the write failed)");
  const ExpectedAnswer expected = AnswerTo(command);
  std::string answers(1, expected.done);
  if (expected.refused) answers += expected.refused;
  const std::string within = " within " + std::to_string(line_.Timing().answerTimeoutMs) + " ms";
  switch (line_.Await(answers, answer)) {
    case Awaited::Gone:
      return core::Outcome::Failure(core::PortUnavailable, port_ + ": went away", "went away");
    case Awaited::NoAnswer:
      return core::Outcome::Failure(core::NoAnswer, "no answer to " + what + within, "no answer" + within);
    case Awaited::Answer:
      break;
  }
  if (answer.letter == expected.refused)
    return core::Outcome::Failure(core::SensorRefused, "the sensor answered \"N\" to " + what,
                            "the sensor answered \"N\"");
  return {};
}

core::Outcome Exchanges::CheckLink() {
  ReceivedResponse answer;
  return Exchange(LinkCheck, {}, "the link check", answer);
}

core::Outcome Exchanges::SetParameters(int channel, int period) {
  ReceivedResponse answer;
  return Exchange(cfg::SetParameters, {channel, period}, "set", answer);
}

core::Outcome Exchanges::Adjust(bool up) {
  ReceivedResponse answer;
  return Exchange(AdjustCorrection, {up ? CorrectionUp : CorrectionDown},
                  up ? "adjust up" : "adjust down", answer);
}

core::Outcome Exchanges::Store() {
  ReceivedResponse answer;
  return Exchange(StoreEeprom, {}, "store", answer);
}

core::Outcome Exchanges::ReadData(SensorData& data) {
  ReceivedResponse answer;
  core::Outcome outcome = Exchange(cfg::ReadData, {}, "read", answer);
  if (!outcome.Ok()) return outcome;
  // The fields are where the module's single-byte characters put them;
  // what the tool keeps of them is UTF-8.
  data.text = Utf8FromCp1251(answer.text);
  // A cut report's fields would be read from the wrong places ("D3 1" is
  // no period 1): only a whole one counts.
  if (answer.text.size() < DataReportWholeLength)
    return core::Outcome::Failure(core::NoAnswer, "the sensor's answer was cut: \"" + std::string(DataReport) +
                                          EscapeControls(data.text) + "\" holds " +
                                          std::to_string(answer.text.size()) + " of a data report's " +
                                          std::to_string(DataReportWholeLength) + " characters");
  data.channel = Utf8FromCp1251(DataReportChannel(answer.text));
  data.period = Utf8FromCp1251(DataReportPeriod(answer.text));
  data.readout = Utf8FromCp1251(DataReportReadout(answer.text));
  data.temperature = DataReportValue(answer.text);
  return outcome;
}

core::Outcome Exchanges::ReturnToWork() {
  ReceivedResponse answer;
  return Exchange(cfg::ReturnToWork, {}, "to-work", answer);
}

}  // namespace cfg::line
