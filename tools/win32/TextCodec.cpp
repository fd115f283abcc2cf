/*
 * Converts text between the wide strings of Win32 and UTF-8, and between raw bytes and the escaped
 * form used on script and answer lines. EscapeLine writes that form and SplitWords reads it back,
 * handing each backslash to Unescape. Malformed script text ends in a UsageError, so no partial
 * word list is returned.
 */
#include "TextCodec.h"

#include <windows.h>

#include <cstdio>

#include "ProbeFailure.h"

namespace cfg::probe {

std::string ToUtf8(const std::wstring& text) {
  // The conversion call treats a zero length as an error, so empty text never reaches it.
  if (text.empty()) return {};
  // The first call only measures. The explicit length keeps embedded nulls and leaves a terminator
  // out of the count.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string EscapeLine(const std::string& utf8) {
  std::string out;
  for (const char c : utf8) {
    // Unsigned, because the bytes of a multi-byte UTF-8 character are 0x80 and up: as negative
    // chars they would pass the test below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", byte);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes one escape starting after the backslash at line[at]; returns the
// index of the escape's last character.
std::size_t Unescape(const std::string& line, std::size_t at, std::string& word) {
  if (at + 1 >= line.size()) throw UsageError("a backslash ends the line");
  const char c = line[at + 1];
  switch (c) {
    case 'r': word += '\r'; return at + 1;
    case 'n': word += '\n'; return at + 1;
    case 't': word += '\t'; return at + 1;
    case 'x': {
      const int high = at + 2 < line.size() ? HexDigit(line[at + 2]) : -1;
      const int low = at + 3 < line.size() ? HexDigit(line[at + 3]) : -1;
      if (high < 0 || low < 0) throw UsageError("\\x needs two hex digits");
      // \x41 gives 4 * 16 + 1 = 65, the byte of "A".
      word += static_cast<char>(high * 16 + low);
      return at + 3;
    }
    default: word += c; return at + 1;
  }
}

}  // namespace

std::vector<std::string> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '\\') {
      // i now rests on the escape's last character, and the loop's ++i steps past it. The escaped
      // character bypasses the tests below, so it neither splits a word nor toggles quoting.
      i = Unescape(line, i, word);
      inWord = true;
    } else if (c == '"') {
      quoted = !quoted;
      // An opening quote already starts a word, so "" yields an empty word instead of nothing.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) throw UsageError("a quote is left open");
  if (inWord) words.push_back(word);
  return words;
}

}  // namespace cfg::probe
