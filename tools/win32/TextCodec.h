#pragma once

#include <string>
#include <vector>

namespace cfg::probe {

std::string ToUtf8(const std::wstring& text);
std::wstring FromUtf8(const std::string& text);

// One answer line: backslash and control characters are escaped (\\, \r,
// \n, \t, \xNN), so a text that holds line breaks stays on one line.
std::string EscapeLine(const std::string& utf8);

// Splits a script line into words: blanks separate them, double quotes keep
// blanks inside a word, and the escapes of EscapeLine (and \") are undone.
std::vector<std::string> SplitWords(const std::string& line);

}  // namespace cfg::probe
