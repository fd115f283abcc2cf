#include "sensorctl/line/ReadingOfReport.h"

#include "protocol/TemperatureValue.h"
#include "sensorctl/line/Cp1251.h"
#include "sensorctl/readings/Timestamp.h"

namespace cfg::cli {

Reading ReadingOfReport(const ReceivedResponse& report, bool utc) {
  return Reading{IsoTimestamp(report.arrived, utc), TemperatureReportValue(report.text),
                 Utf8FromCp1251(report.text)};
}

}  // namespace cfg::cli
