#include "port/CalendarTime.h"

namespace cfg {

bool CalendarTime(std::time_t seconds, bool utc, std::tm& out) {
  return (utc ? gmtime_r(&seconds, &out) : localtime_r(&seconds, &out)) != nullptr;
}

}  // namespace cfg
