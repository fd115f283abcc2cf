#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"
#include "sensorctl/line/ModuleLine.h"
#include "sensorctl/core/Outcome.h"

namespace cfg::line {

// What a DataReport says: its fields as the window reads them, in UTF-8
// like every text in the tool (the module's Windows-1251 goes no further
// than the line).
struct SensorData {
  std::string text;     // the whole report text
  std::string channel;  // "1".."6" as sent
  std::string period;   // trimmed
  std::string readout;  // the temperature text
  std::optional<Temperature> temperature;
};

// The sensor's commands as request and awaited answer, one call each.
class Exchanges {
 public:
  Exchanges(ModuleLine& line, std::string port) : line_(line), port_(std::move(port)) {}

  core::Outcome CheckLink();
  core::Outcome SetParameters(int channel, int period);
  core::Outcome Adjust(bool up);
  core::Outcome Store();
  core::Outcome ReadData(SensorData& data);
  core::Outcome ReturnToWork();

 private:
  // The command and its arguments in one write, then its answer awaited.
  core::Outcome Exchange(const char* command, std::initializer_list<std::int32_t> arguments,
                   const std::string& what, ReceivedResponse& answer);

  ModuleLine& line_;
  std::string port_;
};

}  // namespace cfg::line
