#include "protocol/TemperatureValue.h"

#include <cctype>
#include <cstddef>

#include "protocol/ReportFields.h"

namespace cfg {

namespace {

constexpr char DegreeSign = '\xB0';  // Windows-1251

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<double> TemperatureOfReadout(const std::string& readout) {
  const std::string text = TrimSpaces(readout);
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  double value = 0;
  std::size_t digits = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at, ++digits) value = value * 10 + (text[at] - '0');
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == '.' || text[at] == ',')) {
    ++at;
    double scale = 1;
    std::size_t fraction = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++fraction) {
      scale /= 10;
      value += (text[at] - '0') * scale;
    }
    if (fraction == 0) return std::nullopt;  // "21." is a number cut short
  }

  while (at < text.size() && text[at] == ' ') ++at;
  if (at < text.size() && text[at] == DegreeSign) ++at;
  if (at < text.size() && text[at] == 'C') ++at;
  if (at != text.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<double> TemperatureReportValue(const std::string& text) {
  if (text.size() < TemperatureReportReadoutLength) return std::nullopt;
  return TemperatureOfReadout(FirstChars(text, TemperatureReportReadoutLength));
}

std::optional<double> DataReportValue(const std::string& text) {
  if (text.size() < DataReportWholeLength) return std::nullopt;
  return TemperatureOfReadout(DataReportReadout(text));
}

}  // namespace cfg
