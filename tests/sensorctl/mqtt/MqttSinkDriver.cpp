// sensorctl monitor's use of the MQTT output, alone: the same options on a
// "monitor" subcommand, the same exit codes (2 for the command line, 7 when
// --mqtt cannot be used), and readings from standard input instead of the
// serial port, one a line: TIME<TAB>TEMPERATURE or -<TAB>RAW.
#include <CLI/CLI.hpp>

#include <chrono>
#include <iostream>
#include <string>

#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/mqtt/MqttCommandLine.h"
#include "sensorctl/mqtt/OpenMqttSink.h"
#include "sensorctl/cli/SensorNameOption.h"
#include "sensorctl/core/SensorName.h"

int main(int argc, char** argv) {
  CLI::App app{"drives the MQTT sink as sensorctl monitor does"};
  auto* monitor = app.add_subcommand("monitor", "publish readings from standard input");
  app.require_subcommand(1);
  cfg::mqtt::MqttOptions options;
  cfg::cli::AddSensorNameOption(*monitor, options.name);
  cfg::mqtt::AddMqttOptions(*monitor, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }
  options.utc = true;  // the tests read time stamps in UTC
  auto opened = cfg::mqtt::OpenMqttSink(options);
  if (!opened) {
    cfg::core::Notice("", opened.Failure().message);
    return opened.Failure().code;
  }
  const auto sink = opened.Take();
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    cfg::core::Reading reading;
    const auto first = line.find('\t');
    const auto second = line.find('\t', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    // Unix milliseconds, then the number ("-": none) and the raw text, a tab apart.
    reading.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(std::stoll(line.substr(0, first))));
    const std::string number = line.substr(first + 1, second - first - 1);
    if (number != "-") reading.temperature = cfg::Temperature{std::stod(number), number};
    reading.raw = line.substr(second + 1);
    sink->Deliver(reading);
    std::cout << "delivered" << std::endl;
  }
  return 0;
}
