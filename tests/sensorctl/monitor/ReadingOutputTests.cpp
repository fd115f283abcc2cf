// Every temperature the sensor can report reaches every output as the
// sensor wrote it: the text line with its decimals, JSON, CSV and the MQTT
// payload with the number it means.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "protocol/Letters.h"
#include "sensorctl/cli/LineOutput.h"
#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/line/ReadingOfReport.h"
#include "sensorctl/monitor/StreamSink.h"
#include "sensorctl/formats/ReadingJson.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::monitor {
namespace {

// hundredths as the sensor writes them ("%+6.2f C", in the 8-character field)
std::string Readout(int hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%+6.2f C", hundredths / 100.0);
  return text;
}

// ...as the sensor's decimal: "-5.25", "21.00"
std::string Decimal(int hundredths) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%d.%02d", hundredths < 0 ? "-" : "", std::abs(hundredths) / 100,
                std::abs(hundredths) % 100);
  return text;
}

// ...as a JSON number: the shortest decimal of the same value ("21.0", "20.98").
std::string JsonNumber(int hundredths) {
  std::string decimal = Decimal(hundredths);
  while (decimal.back() == '0') decimal.pop_back();
  if (decimal.back() == '.') decimal += '0';
  return decimal == "-0.0" ? "0.0" : decimal;
}

TEST(ReadingOutput, EveryTwoDecimalTemperatureIsShownAsTheSensorWroteIt) {
  cli::LineOutput nowhere(-1, "nowhere");  // only its lines are looked at
  cli::RecordWriter json(nowhere, cli::Format::Json), csv(nowhere, cli::Format::Csv, true);
  int wrong = 0;
  for (int hundredths = -4000; hundredths <= 8500; ++hundredths) {
    const std::string readout = Readout(hundredths);
    const line::ReceivedResponse report{{TemperatureReport[0], readout}, {}};
    const core::Reading reading = line::ReadingOfReport(report);
    const std::string time = formats::IsoTimestamp(reading.time, true), number = JsonNumber(hundredths);
    const std::string expected[] = {
        time + "  " + Decimal(hundredths) + " C  " + readout,
        "{\"time\":\"" + time + "\",\"temperature\":" + number + ",\"raw\":\"" + readout + "\"}",
        time + "," + number + "," + readout,
        "{\"time\":\"" + time + "\",\"temperature\":" + number + ",\"raw\":\"" + readout + "\"}",
    };
    const std::string shown[] = {
        ReadingText(reading, true),
        json.Line(formats::ReadingFields(reading, true), ReadingText(reading, true)),
        csv.Line(formats::ReadingFields(reading, true), ReadingText(reading, true)),
        formats::ReadingJson(reading, true),
    };
    for (int output = 0; output < 4; ++output) {
      if (shown[output] == expected[output]) continue;
      if (++wrong <= 8) ADD_FAILURE() << shown[output] << "\n  instead of\n" << expected[output];
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace cfg::monitor
