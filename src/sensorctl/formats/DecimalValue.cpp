#include "sensorctl/formats/DecimalValue.h"

namespace cfg::formats {

std::optional<std::string> DecimalValue(const std::optional<Temperature>& temperature) {
  if (!temperature || temperature->decimal.empty()) return std::nullopt;
  std::string text = temperature->decimal;
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";  // no colder than zero
  return text;
}

}  // namespace cfg::formats
