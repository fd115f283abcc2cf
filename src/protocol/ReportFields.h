#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cfg {

// Report bytes as text: up to count bytes, ending early at a zero byte.
std::string TextOfBytes(const std::uint8_t* bytes, std::size_t count);

// Characters 1..k; the whole text when it is shorter.
std::string FirstChars(const std::string& text, std::size_t k);
// Characters L-k+1..L; the whole text when it is shorter.
std::string LastChars(const std::string& text, std::size_t k);
// Leading and trailing spaces (0x20 only) dropped.
std::string TrimSpaces(const std::string& text);

// Fields of a report's text, characters counted from 1 behind the letter.
inline constexpr std::size_t TemperatureReportReadoutLength = 8;
inline constexpr std::size_t DataReportReadoutLength = 9;
// A data report's fields side by side: channel, one character, period, readout.
inline constexpr std::size_t DataReportWholeLength = 13;

std::string DataReportChannel(const std::string& text);  // character 1
std::string DataReportPeriod(const std::string& text);   // characters 3 and 4, trimmed
std::string DataReportReadout(const std::string& text);  // the last 9 characters

}  // namespace cfg
