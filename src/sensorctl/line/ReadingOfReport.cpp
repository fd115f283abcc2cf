/*
 * Builds a reading from a report, parsing the number from the raw bytes, where fields sit by
 * position.
 */
#include "sensorctl/line/ReadingOfReport.h"

#include "protocol/TemperatureValue.h"
#include "sensorctl/line/Cp1251.h"

namespace cfg::line {

core::Reading ReadingOfReport(const ReceivedResponse& report) {
  return core::Reading{report.arrived, TemperatureReportValue(report.text), Utf8FromCp1251(report.text)};
}

}  // namespace cfg::line
