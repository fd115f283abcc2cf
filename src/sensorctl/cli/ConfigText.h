#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace cfg::cli {

// A configuration file is some lines of text: more than this is no such file.
inline constexpr std::size_t MaxConfigBytes = 1024 * 1024;

// The text of a --config file as CLI11's INI/TOML reader is to see it, read
// from input (MaxConfigBytes at most), or a CLI::ConfigError that names the
// line and what is wrong there, for what CLI11 would otherwise take in
// silence or refuse in words that name nothing a person sees:
// - a UTF-8 byte-order mark at the start (as Notepad saves) is dropped;
//   a file in UTF-16 is refused as such;
// - a key given twice (also as section.key beside [section] key, or with
//   '_' for '-'), which CLI11 would make a list of;
// - a value whose opening quote is not closed, which CLI11 would take with
//   the quote in it, and a list opened with [ that is not closed, which
//   would swallow the rest of the file.
std::string CheckedConfigText(std::istream& input);

// A key as CLI11 matches it to an option: case and '_' for '-' do not count.
std::string NormalisedKey(std::string key);

}  // namespace cfg::cli
