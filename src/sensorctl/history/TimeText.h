#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "sensorctl/core/Expected.h"

namespace cfg::history {

// The times `sensorctl history` and the page's API take.

// A length: a whole number and its unit, "30s", "10m", "1h", "7d", "2w",
// "10y" (365 days).
// Nothing for anything else, zero or too long (more than 100 years).
std::optional<std::int64_t> DurationMs(const std::string& text);

// An option's check that its value is such a length; otherwise
// ""TEXT": not a length: a whole number and UNITS (EXAMPLES)", the units and
// examples as the option takes them ("s, m, h, d or w", "10m, 1h").
CLI::Validator LengthValidator(const char* units, const char* examples);

// An instant, UTC epoch milliseconds:
// - a length back from now: "24h" is 24 hours before nowMs;
// - "now";
// - an ISO 8601 date or date and time, "2027-01-02", "2027-01-02T08:30",
//   "2027-01-02 08:30:15.250", with "Z" or an offset ("+01:00") or, without
//   one, in the local time zone;
// - milliseconds since 1970 UTC as a number alone ("1798185600000").
// For anything else a failure (WrongUsage) saying what the text should be.
core::Expected<std::int64_t> InstantMs(const std::string& text, std::int64_t nowMs);

}  // namespace cfg::history
