#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace cfg::cli {

// ISO 8601 to the millisecond with the local UTC offset
// ("2026-12-24T09:30:00.125+01:00"), or in UTC with "Z".
std::string IsoTimestamp(std::chrono::system_clock::time_point when, bool utc);

// The instant of such a stamp in milliseconds since 1970-01-01 UTC, exact
// to the millisecond the stamp holds; nothing for any other text.
std::optional<std::int64_t> UnixMillisOfIsoTimestamp(const std::string& stamp);

}  // namespace cfg::cli
