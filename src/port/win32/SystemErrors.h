#pragma once

#include <windows.h>

#include <string>

namespace cfg {

// The system's own text of an error code (in English where the system has
// it, as a log or a bug report wants), with the code: "Access is denied.
// (error 5)".
std::string SystemErrorText(DWORD code);

// UTF-8 to UTF-16 and the program's narrow (ANSI) texts to UTF-16.
std::wstring WideFromUtf8(const std::string& text);
std::wstring WideFromAnsi(const std::string& text);

}  // namespace cfg
