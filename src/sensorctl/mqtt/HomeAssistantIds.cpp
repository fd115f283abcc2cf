#include "sensorctl/mqtt/HomeAssistantIds.h"

#include <cstdint>
#include <cstdio>

namespace cfg::mqtt {
namespace {

bool IsPlain(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool IsLowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

std::string HashOf(const std::string& bytes) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
  return text;
}

// "..._" and 8 lower-case hex digits at the end: the form of a hashed id.
bool EndsLikeAHash(const std::string& id) {
  if (id.size() < 9 || id[id.size() - 9] != '_') return false;
  for (std::size_t i = id.size() - 8; i < id.size(); ++i)
    if (!IsLowerHex(id[i])) return false;
  return true;
}

// Russian, Ukrainian and Belarusian letters, lower case, from U+0430.
const char* const CyrillicLower[] = {
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya"};

const char* Transliterated(std::uint32_t code) {
  if (code >= 0x0410 && code <= 0x042F) return CyrillicLower[code - 0x0410];
  if (code >= 0x0430 && code <= 0x044F) return CyrillicLower[code - 0x0430];
  switch (code) {
    case 0x0401: case 0x0451: return "e";   // Ё ё
    case 0x0404: case 0x0454: return "ye";  // Є є
    case 0x0406: case 0x0456: return "i";   // І і
    case 0x0407: case 0x0457: return "yi";  // Ї ї
    case 0x040E: case 0x045E: return "u";   // Ў ў
    case 0x0490: case 0x0491: return "g";   // Ґ ґ
    default: return nullptr;
  }
}

// The next code point of UTF-8 text (names are checked to be UTF-8 before).
std::uint32_t NextCodePoint(const std::string& text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  std::uint32_t code = more == 3 ? lead & 0x07u : more == 2 ? lead & 0x0Fu : more == 1 ? lead & 0x1Fu : lead;
  for (int i = 0; i < more && at < text.size(); ++i) code = (code << 6) | (static_cast<unsigned char>(text[at++]) & 0x3Fu);
  return code;
}

// Letters, digits and '-' kept, Cyrillic transliterated, everything else
// one '_' (runs of them as one); none at either end.
std::string Readable(const std::string& name, bool lowerCase, bool keepDash) {
  std::string out;
  auto put = [&out](char c) {
    if (c == '_' && (out.empty() || out.back() == '_')) return;
    out += c;
  };
  for (std::size_t at = 0; at < name.size();) {
    const std::uint32_t code = NextCodePoint(name, at);
    if (code < 0x80 && IsPlain(static_cast<char>(code)) && (keepDash || code != '-')) {
      const char c = static_cast<char>(code);
      put(lowerCase && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    } else if (const char* latin = Transliterated(code)) {
      for (const char* c = latin; *c; ++c) put(*c);
    } else {
      put('_');
    }
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  return out;
}

std::string WithHash(const std::string& readable, const std::string& name) {
  return (readable.empty() ? std::string() : readable + "_") + HashOf(name);
}

}  // namespace

std::string NameId(const std::string& name) {
  bool plain = !name.empty();
  for (char c : name) plain = plain && IsPlain(c);
  if (plain && !EndsLikeAHash(name)) return name;
  return WithHash(Readable(name, false, true), name);
}

std::string EntityObjectId(const std::string& name) {
  const std::string id = NameId(name);
  const std::string entity = Readable(id, true, false);
  // Unchanged, or hashed already (the hash is lower case): distinct as the ids are.
  if (entity == id || (EndsLikeAHash(id) && id != name)) return entity;
  return WithHash(entity, name);
}

}  // namespace cfg::mqtt
