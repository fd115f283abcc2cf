#pragma once

#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"

namespace cfg::formats {

// The sensor's decimal as data systems take a number: its digits, without
// the fraction's trailing zeros ("21.50" gives "21.5", "21.00" gives "21",
// "-0.00" gives "0"); nothing when there is no number. Never through a
// double, which need not hold the decimal exactly.
std::optional<std::string> DecimalValue(const std::optional<Temperature>& temperature);

}  // namespace cfg::formats
