#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace cfg {

// An argument goes on the line as its value, the low 8 bits of it: channel 3
// is the byte 0x03, never the text "3".
inline std::uint8_t ArgumentByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

// A command letter and its argument bytes, as one write puts them on the line.
inline std::string CommandBytes(const char* letter, std::initializer_list<std::int32_t> arguments = {}) {
  std::string bytes = letter;
  for (std::int32_t value : arguments) bytes += static_cast<char>(ArgumentByte(value));
  return bytes;
}

}  // namespace cfg
