#pragma once

#include <string>

namespace cfg {

// sensorctl's texts, paths among them, are UTF-8; Windows takes and gives
// them as UTF-16 through its W functions (the A functions would bring the
// ANSI code page, 1251 on a Russian system, into UTF-8 text).
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
std::string Utf8FromWide(const wchar_t* text, std::size_t length);
// The narrow (ANSI) texts of the configurator's window to UTF-16.
std::wstring WideFromAnsi(const std::string& text);

}  // namespace cfg
