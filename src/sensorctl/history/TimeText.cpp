/*
 * Turns what a user types for a length or a point in time into milliseconds. InstantMs tries
 * "now", a length back from now, plain digits and last an ISO date. For ISO text a row of small
 * readers shares one cursor, `at`: each takes its part and moves on, the first false ends the
 * attempt, and text left over is refused. A time with a zone is worked out by arithmetic, one
 * without by the system's local zone.
 */
#include "sensorctl/history/TimeText.h"

#include <cctype>
#include <ctime>

#include "sensorctl/formats/Timestamp.h"

namespace cfg::history {

namespace {

constexpr std::int64_t Second = 1000, Minute = 60 * Second, Hour = 60 * Minute, Day = 24 * Hour;
// The longest length accepted, which also keeps count * unit far from overflow.
constexpr std::int64_t LongestMs = 100LL * 366 * Day;

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A century year is leap only when 400 divides it: 2000 has a 29 February, 2100 has not.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Reads `count` digits at `at` as a number.
bool Digits(const std::string& text, std::size_t& at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[at + i];
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  // Moved only when all the digits were read; after a failure value may hold part of the number.
  at += count;
  return true;
}

// A date and time as ISO 8601 writes it, before its zone.
struct IsoFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
};

// Steps past the character even when it is a different one, so a caller must give up on false.
bool Expect(const std::string& text, std::size_t& at, char c) { return at < text.size() && text[at++] == c; }

// YYYY-MM-DD, a day that the month has.
bool ReadDate(const std::string& text, std::size_t& at, IsoFields& fields) {
  if (!Digits(text, at, 4, fields.year) || !Expect(text, at, '-') || !Digits(text, at, 2, fields.month) ||
      !Expect(text, at, '-') || !Digits(text, at, 2, fields.day))
    return false;
  // The month's range is tested before DaysInMonth is called, since that indexes its table with
  // month - 1.
  return fields.month >= 1 && fields.month <= 12 && fields.day >= 1 &&
         static_cast<unsigned>(fields.day) <= DaysInMonth(fields.year, static_cast<unsigned>(fields.month));
}

// ".250" or ",25" after the seconds: the milliseconds, more places cut.
bool ReadFraction(const std::string& text, std::size_t& at, int& millis) {
  std::size_t places = 0;
  // millis must come in as 0. "25" gives 25 and then 250; "2509" gives 250, its fourth digit read
  // and dropped.
  for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at, ++places)
    if (places < 3) millis = millis * 10 + (text[at] - '0');
  if (places == 0) return false;
  for (; places < 3; ++places) millis *= 10;
  return true;
}

// "T08:30", " 08:30:15" or "T08:30:15.250" after the date, when there.
bool ReadTime(const std::string& text, std::size_t& at, IsoFields& fields) {
  // A date with no time is midnight, as the fields start at 0; a zone may still follow it.
  if (at >= text.size() || (text[at] != 'T' && text[at] != ' ')) return true;
  ++at;
  if (!Digits(text, at, 2, fields.hour) || !Expect(text, at, ':') || !Digits(text, at, 2, fields.minute))
    return false;
  if (at < text.size() && text[at] == ':') {
    ++at;
    if (!Digits(text, at, 2, fields.second)) return false;
    if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
      ++at;
      if (!ReadFraction(text, at, fields.millis)) return false;
    }
  }
  // 24:00 and a leap second's 60 are refused.
  return fields.hour <= 23 && fields.minute <= 59 && fields.second <= 59;
}

// "Z" or "+01:00", "-0130", "+01": the offset east of UTC; none (local
// time) when the text ends first. False for a malformed one.
bool ReadOffset(const std::string& text, std::size_t& at, std::optional<std::int64_t>& offsetMs) {
  if (at < text.size() && text[at] == 'Z') {
    ++at;
    offsetMs = 0;
  } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    const int sign = text[at++] == '-' ? -1 : 1;
    int offsetHours = 0, offsetMinutes = 0;
    if (!Digits(text, at, 2, offsetHours)) return false;
    if (at < text.size() && text[at] == ':') ++at;
    if (at < text.size() && !Digits(text, at, 2, offsetMinutes)) return false;
    if (offsetHours > 23 || offsetMinutes > 59) return false;
    // The sign covers hours and minutes alike: "-0130" gives -(3600000 + 1800000), which is
    // -5400000.
    offsetMs = sign * (offsetHours * Hour + offsetMinutes * Minute);
  }
  return true;
}

// Local time, its daylight saving as the system's zone has it then.
std::optional<std::int64_t> LocalInstant(const IsoFields& iso) {
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so January 2027 is 127 and 0.
  fields.tm_year = iso.year - 1900;
  fields.tm_mon = iso.month - 1;
  fields.tm_mday = iso.day;
  fields.tm_hour = iso.hour;
  fields.tm_min = iso.minute;
  fields.tm_sec = iso.second;
  // A negative value makes mktime work out whether daylight saving applied; 0 would put summer
  // times off by the saving.
  fields.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&fields);
  if (seconds == static_cast<std::time_t>(-1) && !(iso.year == 1969 && iso.month == 12 && iso.day == 31))
    return std::nullopt;
  return static_cast<std::int64_t>(seconds) * Second + iso.millis;
}

std::optional<std::int64_t> IsoInstant(const std::string& text) {
  std::size_t at = 0;
  IsoFields fields;
  std::optional<std::int64_t> offsetMs;
  if (!ReadDate(text, at, fields) || !ReadTime(text, at, fields) || !ReadOffset(text, at, offsetMs) ||
      at != text.size())
    return std::nullopt;
  if (!offsetMs) return LocalInstant(fields);
  const std::int64_t days =
      formats::DaysFromCivil(fields.year, static_cast<unsigned>(fields.month), static_cast<unsigned>(fields.day));
  // A zone east of UTC is ahead of it, so the offset comes off: 08:30+01:00 is 07:30 UTC.
  return days * Day + fields.hour * Hour + fields.minute * Minute + fields.second * Second + fields.millis -
         *offsetMs;
}

}  // namespace

std::optional<std::int64_t> DurationMs(const std::string& text) {
  if (text.size() < 2) return std::nullopt;
  const std::string number = text.substr(0, text.size() - 1);
  // With twelve digits at most, stoll below cannot go out of range and throw.
  if (!AllDigits(number) || number.size() > 12) return std::nullopt;
  std::int64_t unit = 0;
  switch (text.back()) {
    case 's': unit = Second; break;
    case 'm': unit = Minute; break;
    case 'h': unit = Hour; break;
    case 'd': unit = Day; break;
    case 'w': unit = 7 * Day; break;
    case 'y': unit = 365 * Day; break;
    default: return std::nullopt;
  }
  const std::int64_t count = std::stoll(number);
  // Compared by division, before multiplying: 36600 days over 365 leaves 100, so "100y" passes and
  // "101y" does not.
  if (count <= 0 || count > LongestMs / unit) return std::nullopt;
  return count * unit;
}

CLI::Validator LengthValidator(const char* units, const char* examples) {
  // units and examples only fill the message; DurationMs alone decides what passes. The lambda
  // holds its own copy because it runs after this function has returned.
  const std::string what = std::string("a whole number and ") + units + " (" + examples + ")";
  return CLI::Validator(
      [what](const std::string& text) {
        return DurationMs(text) ? std::string() : "\"" + text + "\": not a length: " + what;
      },
      "");
}

core::Expected<std::int64_t> InstantMs(const std::string& text, std::int64_t nowMs) {
  if (text == "now") return nowMs;
  if (const auto back = DurationMs(text)) return nowMs - *back;
  // Digits alone are milliseconds, so "20270102" is a moment early in 1970 and not a date. Fifteen
  // digits stay within stoll's range.
  if (AllDigits(text) && text.size() <= 15) return std::stoll(text);
  if (const auto instant = IsoInstant(text)) return *instant;
  return core::Outcome::Failure(
      core::WrongUsage, "\"" + text +
                            "\": not a time: give a length back from now (30s, 10m, 24h, 7d, 2w), \"now\", an ISO "
                            "date or time (2027-01-02, 2027-01-02T08:30, with Z or +01:00 for other than local "
                            "time) or milliseconds since 1970");
}

}  // namespace cfg::history
