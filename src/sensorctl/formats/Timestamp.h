#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace cfg::formats {

// ISO 8601 to the millisecond with the local UTC offset
// ("2026-12-24T09:30:00.125+01:00"), or in UTC with "Z".
std::string IsoTimestamp(std::chrono::system_clock::time_point when, bool utc);

// Milliseconds since 1970-01-01 UTC, the millisecond IsoTimestamp shows
// (rounded down, before 1970 too).
std::int64_t UnixMillis(std::chrono::system_clock::time_point when);

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// days_from_civil); month 1-12, day 1-31.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace cfg::formats
