#pragma once

#include "sensorctl/line/ModuleLine.h"
#include "sensorctl/core/Reading.h"

namespace cfg::line {

// A TemperatureReport as a reading: stamped with its arrival, the number
// when its readout parses, the text in UTF-8.
core::Reading ReadingOfReport(const ReceivedResponse& report);

}  // namespace cfg::line
