#include "protocol/Response.h"

#include "protocol/Letters.h"
#include "protocol/ReportFields.h"

namespace cfg {

bool CarriesText(char letter) { return letter == TemperatureReport[0] || letter == DataReport[0]; }

Response FrameResponse(std::uint8_t letter, const std::uint8_t* following, std::size_t count) {
  Response response;
  response.letter = static_cast<char>(letter);
  if (CarriesText(response.letter) && count > 0) response.text = TextOfBytes(following, count);
  return response;
}

std::string LetterText(char letter) { return letter == 0 ? std::string() : std::string(1, letter); }

}  // namespace cfg
