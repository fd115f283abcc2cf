#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cfg::history {

// The history's numbers: degrees in integer hundredths, so that a minimum,
// a sum and a mean are exact decimal arithmetic, never a double's.

// "21.18" gives 2118, "-5" gives -500, "21.375" gives 2138 (half away from
// zero); nothing for a text that is no plain decimal or too large.
std::optional<std::int64_t> HundredthsOf(const std::string& decimal);

// 2118 gives "21.18", -5 gives "-0.05", -500 gives "-5.00".
std::string HundredthsText(std::int64_t hundredths);

// The mean of `count` values summing to `sum` hundredths, to the hundredth
// (half away from zero): sum 6355, count 3 gives "21.18".
std::string MeanText(std::int64_t sum, std::uint64_t count);

}  // namespace cfg::history
