#pragma once

#include <optional>
#include <string>

namespace cfg {

// A temperature as the sensor wrote it: the decimal text, normalised, and
// the double nearest to it (correctly rounded), so that every output can
// show the sensor's own value and digits.
struct Temperature {
  double celsius = 0;
  std::string decimal;  // "21.00", "-5.25", "-3": no '+', no leading zeros, '.' for ','
};

// The temperature from the readout fields that the window shows as text. A
// readout is a decimal number with an optional sign ("+21.37", "-5",
// "21,5"), spaces around it and an optional unit after it ("C", or the
// Windows-1251 degree sign 0xB0 with or without "C"). Anything else gives no
// number: the text alone says what the sensor sent.
std::optional<Temperature> TemperatureOfReadout(const std::string& readout);

// From a TemperatureReport's text: its readout field, only when the text
// holds the whole field (a shorter text is a report cut short) and the
// field holds the whole number (one that goes on past it has none).
std::optional<Temperature> TemperatureReportValue(const std::string& text);

// From a DataReport's text: its readout field, only when the text holds the
// front fields and the readout side by side, and no number runs into the
// readout from before it.
std::optional<Temperature> DataReportValue(const std::string& text);

}  // namespace cfg
