#pragma once

#include <ctime>

namespace cfg {

// The calendar fields of an instant, in UTC or in the local time zone
// (daylight saving included); false when the system has none for it. The
// C library's own thread-safe call of each system.
bool CalendarTime(std::time_t seconds, bool utc, std::tm& out);

}  // namespace cfg
