#include "sensorctl/readings/Timestamp.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace cfg::cli {

namespace {

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

long long SecondsAsIfUtc(const std::tm& t) {
  return DaysFromCivil(t.tm_year + 1900LL, static_cast<unsigned>(t.tm_mon + 1),
                       static_cast<unsigned>(t.tm_mday)) * 86400LL +
         t.tm_hour * 3600LL + t.tm_min * 60LL + t.tm_sec;
}

bool Broken(std::time_t seconds, bool utc, std::tm& out) {
#ifdef _WIN32
  return (utc ? gmtime_s(&out, &seconds) : localtime_s(&out, &seconds)) == 0;
#else
  return (utc ? gmtime_r(&seconds, &out) : localtime_r(&seconds, &out)) != nullptr;
#endif
}

// `count` digits at `at` as a number; false unless all are digits.
bool Digits(const std::string& text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<std::int64_t> UnixMillisOfIsoTimestamp(const std::string& stamp) {
  // YYYY-MM-DDTHH:MM:SS.mmm then Z or +HH:MM / -HH:MM, as IsoTimestamp writes it.
  int year, month, day, hour, minute, second, millis;
  if (stamp.size() < 24 || !Digits(stamp, 0, 4, year) || stamp[4] != '-' || !Digits(stamp, 5, 2, month) ||
      stamp[7] != '-' || !Digits(stamp, 8, 2, day) || stamp[10] != 'T' || !Digits(stamp, 11, 2, hour) ||
      stamp[13] != ':' || !Digits(stamp, 14, 2, minute) || stamp[16] != ':' ||
      !Digits(stamp, 17, 2, second) || stamp[19] != '.' || !Digits(stamp, 20, 3, millis))
    return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
    return std::nullopt;
  long long offsetMinutes = 0;
  if (stamp.size() == 24 && stamp[23] == 'Z') {
    offsetMinutes = 0;
  } else {
    int offsetHours, offsetMins;
    if (stamp.size() != 29 || (stamp[23] != '+' && stamp[23] != '-') || !Digits(stamp, 24, 2, offsetHours) ||
        stamp[26] != ':' || !Digits(stamp, 27, 2, offsetMins) || offsetMins > 59)
      return std::nullopt;
    offsetMinutes = (stamp[23] == '-' ? -1 : 1) * (offsetHours * 60LL + offsetMins);
  }
  const long long local = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400LL +
                          hour * 3600LL + minute * 60LL + second;
  return (local - offsetMinutes * 60) * 1000 + millis;
}

std::string IsoTimestamp(std::chrono::system_clock::time_point when, bool utc) {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(when.time_since_epoch()).count();
  long long seconds = ms / 1000, millis = ms % 1000;
  if (millis < 0) millis += 1000, seconds -= 1;
  std::tm t{};
  const auto whole = static_cast<std::time_t>(seconds);
  if (!utc && !Broken(whole, false, t)) utc = true;  // no local time to be had: UTC
  if (utc) Broken(whole, true, t);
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

}  // namespace cfg::cli
