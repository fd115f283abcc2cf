#pragma once

#include <string>

namespace cfg::line {

// The module's single-byte Windows-1251 text as UTF-8: called in line/
// alone, where the bytes come off the line (the layout test checks it).
std::string Utf8FromCp1251(const std::string& text);

}  // namespace cfg::line
