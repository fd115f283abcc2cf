#include "protocol/TemperatureValue.h"

#include <charconv>
#include <cctype>
#include <cstddef>
#include <system_error>
#include <utility>

#include "protocol/ReportFields.h"

namespace cfg {

namespace {

constexpr char DegreeSign = '\xB0';  // Windows-1251

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<Temperature> TemperatureOfReadout(const std::string& readout) {
  const std::string text = TrimSpaces(readout);
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  const std::size_t integerStart = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == integerStart) return std::nullopt;
  std::string decimal = negative ? "-" : "";
  // Leading zeros go ("+05.25" is 5.25); the units digit stays.
  std::size_t firstKept = integerStart;
  while (firstKept + 1 < at && text[firstKept] == '0') ++firstKept;
  decimal.append(text, firstKept, at - firstKept);
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    const std::size_t fractionStart = ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    if (at == fractionStart) return std::nullopt;  // "21." is a number cut short
    decimal += '.';
    decimal.append(text, fractionStart, at - fractionStart);
  }

  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == DegreeSign) ++at;
  if (at < text.size() && text[at] == 'C') ++at;
  if (at != text.size()) return std::nullopt;

  // The standard library's conversion is correctly rounded: the double
  // nearest to the decimal, which prints back as the same decimal.
  Temperature temperature;
  const char* end = decimal.data() + decimal.size();
  const auto parsed = std::from_chars(decimal.data(), end, temperature.celsius, std::chars_format::fixed);
  if (parsed.ec != std::errc() || parsed.ptr != end) return std::nullopt;
  temperature.decimal = std::move(decimal);
  return temperature;
}

std::optional<Temperature> TemperatureReportValue(const std::string& text) {
  if (text.size() < TemperatureReportReadoutLength) return std::nullopt;
  // A number that goes on past the field ("+99999999999 C") is not the
  // field's: its first digits would be a wrong value, not the sensor's.
  const std::size_t end = TemperatureReportReadoutLength;
  if (text.size() > end &&
      (IsDigit(text[end]) || ((text[end] == '.' || text[end] == ',') && text.size() > end + 1 && IsDigit(text[end + 1]))))
    return std::nullopt;
  return TemperatureOfReadout(FirstChars(text, TemperatureReportReadoutLength));
}

std::optional<Temperature> DataReportValue(const std::string& text) {
  if (text.size() < DataReportWholeLength) return std::nullopt;
  // The same at the front of the last nine: a number that began before them.
  const std::size_t start = text.size() - DataReportReadoutLength;
  if (text.size() > DataReportWholeLength && IsDigit(text[start]) &&
      (IsDigit(text[start - 1]) || text[start - 1] == '.' || text[start - 1] == ','))
    return std::nullopt;
  return TemperatureOfReadout(DataReportReadout(text));
}

}  // namespace cfg
