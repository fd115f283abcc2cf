#pragma once

#include <chrono>
#include <string>

namespace cfg::cli {

// ISO 8601 to the millisecond with the local UTC offset
// ("2026-12-24T09:30:00.125+01:00"), or in UTC with "Z".
std::string IsoTimestamp(std::chrono::system_clock::time_point when, bool utc);

}  // namespace cfg::cli
