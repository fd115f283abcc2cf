#include "sensorctl/formats/Timestamp.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "port/CalendarTime.h"

namespace cfg::formats {

namespace {

long long SecondsAsIfUtc(const std::tm& t) {
  return DaysFromCivil(t.tm_year + 1900LL, static_cast<unsigned>(t.tm_mon + 1),
                       static_cast<unsigned>(t.tm_mday)) * 86400LL +
         t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t UnixMillis(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  return floor<milliseconds>(when.time_since_epoch()).count();
}

std::string IsoTimestamp(std::chrono::system_clock::time_point when, bool utc) {
  const std::int64_t ms = UnixMillis(when);
  long long seconds = ms / 1000, millis = ms % 1000;
  if (millis < 0) millis += 1000, seconds -= 1;
  std::tm t{};
  const auto whole = static_cast<std::time_t>(seconds);
  if (!utc && !cfg::CalendarTime(whole, false, t)) utc = true;  // no local time to be had: UTC
  if (utc) cfg::CalendarTime(whole, true, t);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03lld", t.tm_year + 1900,
                t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, millis);
  std::string stamp = text;
  if (utc) return stamp + "Z";
  // The offset as the local clock shows it at that moment, daylight saving included.
  const long long offset = SecondsAsIfUtc(t) - seconds;
  const long long minutes = std::llabs(offset) / 60;
  std::snprintf(text, sizeof text, "%c%02lld:%02lld", offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return stamp + text;
}

}  // namespace cfg::formats
