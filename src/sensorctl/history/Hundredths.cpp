/*
 * Parses decimal text into whole hundredths, prints hundredths as text and rounds a mean, all in
 * integers. The printed text has two places whatever the input had, so "21.5" comes back as
 * "21.50".
 */
#include "sensorctl/history/Hundredths.h"

#include <cstdlib>

namespace cfg::history {

namespace {

constexpr std::int64_t Limit = 1'000'000'000'000'000;  // far beyond any temperature, far from overflow

}  // namespace

std::optional<std::int64_t> HundredthsOf(const std::string& decimal) {
  std::size_t at = 0;
  const bool negative = !decimal.empty() && decimal[0] == '-';
  if (negative || (!decimal.empty() && decimal[0] == '+')) at = 1;
  std::int64_t whole = 0;
  std::size_t digits = 0;
  for (; at < decimal.size() && decimal[at] >= '0' && decimal[at] <= '9'; ++at, ++digits) {
    whole = whole * 10 + (decimal[at] - '0');
    // Checked at each digit, so whole stays below 10^13 and neither the next digit nor whole * 100
    // can overflow.
    if (whole >= Limit / 100) return std::nullopt;
  }
  std::int64_t fraction = 0;  // hundredths
  std::size_t places = 0;
  bool roundUp = false;
  if (at < decimal.size() && decimal[at] == '.') {
    for (++at; at < decimal.size() && decimal[at] >= '0' && decimal[at] <= '9'; ++at, ++places) {
      // Places past the third are read but change nothing. A carry needs no step of its own:
      // "21.999" adds 2100 + 99 + 1 to 2200.
      if (places < 2) fraction = fraction * 10 + (decimal[at] - '0');
      else if (places == 2) roundUp = decimal[at] >= '5';
    }
    if (places == 0) return std::nullopt;
    if (places == 1) fraction *= 10;
  }
  if (digits == 0 || at != decimal.size()) return std::nullopt;
  const std::int64_t magnitude = whole * 100 + fraction + (roundUp ? 1 : 0);
  return negative ? -magnitude : magnitude;
}

std::string HundredthsText(std::int64_t hundredths) {
  const bool negative = hundredths < 0;
  // Negated as unsigned, where even the smallest int64 has a magnitude.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(hundredths) : static_cast<std::uint64_t>(hundredths);
  std::string fraction = std::to_string(magnitude % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return (negative ? "-" : "") + std::to_string(magnitude / 100) + "." + fraction;
}

std::string MeanText(std::int64_t sum, std::uint64_t count) {
  if (count == 0) return {};
  const auto n = static_cast<std::int64_t>(count);
  std::int64_t quotient = sum / n;
  const std::int64_t remainder = sum % n;  // its sign is the sum's
  // Division cuts toward zero, so a half or more moves one further from it: -5 over 2 gives -2,
  // remainder -1, then -3.
  if (std::llabs(remainder) * 2 >= n) quotient += sum < 0 ? -1 : 1;
  return HundredthsText(quotient);
}

}  // namespace cfg::history
