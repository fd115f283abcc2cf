#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cfg {

// One response of the module: its first byte, and for the two reports the
// text that came behind it. Answers ("&", "Y", "N") and bytes of no meaning
// are the letter alone. When a report's bytes are complete is the reader's
// rule, not the protocol's: the window takes what is waiting at a poll, the
// tool reads until the line goes quiet.
struct Response {
  char letter = 0;
  std::string text;
};

// Only a report letter ("T", "D") has a text behind it.
bool CarriesText(char letter);

// The response of a letter byte and the bytes read behind it for its text
// (ignored for a letter that carries none); a zero byte ends the text.
Response FrameResponse(std::uint8_t letter, const std::uint8_t* following, std::size_t count);

// The letter as a one-byte text; "" for a zero byte, which ends any text.
std::string LetterText(char letter);

}  // namespace cfg
