#pragma once

#include <string>

namespace cfg::formats {

// A field of a CSV row: as it is, or in double quotes (a quote doubled) when
// it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

}  // namespace cfg::formats
