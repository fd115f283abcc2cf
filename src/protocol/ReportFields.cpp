#include "protocol/ReportFields.h"

#include <cstring>

namespace cfg {

std::string TextOfBytes(const std::uint8_t* bytes, std::size_t count) {
  const void* zero = std::memchr(bytes, 0, count);
  const std::size_t length =
      zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes) : count;
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

std::string FirstChars(const std::string& text, std::size_t k) {
  return text.substr(0, k);
}

std::string LastChars(const std::string& text, std::size_t k) {
  return text.size() <= k ? text : text.substr(text.size() - k);
}

std::string TrimSpaces(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

std::string DataReportChannel(const std::string& text) { return FirstChars(text, 1); }

std::string DataReportPeriod(const std::string& text) {
  return text.size() < 3 ? std::string() : TrimSpaces(text.substr(2, 2));
}

std::string DataReportReadout(const std::string& text) {
  return LastChars(text, DataReportReadoutLength);
}

}  // namespace cfg
