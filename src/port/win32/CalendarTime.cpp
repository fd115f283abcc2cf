#include "port/CalendarTime.h"

namespace cfg {

bool CalendarTime(std::time_t seconds, bool utc, std::tm& out) {
  return (utc ? gmtime_s(&out, &seconds) : localtime_s(&out, &seconds)) == 0;
}

}  // namespace cfg
