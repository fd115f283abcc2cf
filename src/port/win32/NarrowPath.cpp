#include "port/NarrowPath.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "port/win32/TextEncoding.h"

namespace cfg {

namespace {

// In the ANSI code page, when it holds every character.
std::optional<std::string> Ansi(const std::wstring& wide) {
  BOOL lost = FALSE;
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, nullptr, 0, nullptr, &lost);
  if (size <= 0 || lost) return std::nullopt;
  std::string ansi(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.c_str(), -1, ansi.data(), size, nullptr, &lost);
  if (lost) return std::nullopt;
  ansi.pop_back();  // its terminating zero
  return ansi;
}

bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::string NarrowOpenablePath(const std::string& path) {
  if (IsAscii(path)) return path;
  const std::wstring wide = WideFromUtf8(path);
  // The short form first: in ASCII it is the same path to every narrow
  // function, std::filesystem's too (which takes narrow names byte by byte).
  const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (size > 0) {
    std::wstring shortPath(size, L'\0');
    const DWORD length = GetShortPathNameW(wide.c_str(), shortPath.data(), size);
    if (length > 0 && length < size) {
      shortPath.resize(length);
      const std::string narrow = Utf8FromWide(shortPath);
      if (IsAscii(narrow)) return narrow;
    }
  }
  return Ansi(wide).value_or(path);
}

}  // namespace cfg
