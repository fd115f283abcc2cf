#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace cfg::cli {

// A configuration file is some lines of text: more than this is no such file.
inline constexpr std::size_t MaxConfigBytes = 1024 * 1024;

// The one reader of a --config file: its items as CLI11's TOML/INI reader
// gives them (the same names, values, sections and section marks, read with
// CLI11's own splitting and unquoting), read from input (MaxConfigBytes at
// most). It differs from CLI11's where that reader takes a file otherwise
// than TOML and a person mean it (the tests hold both to a table of files):
// - a '#' within a quoted value is text, not a comment ("lab#1");
// - a list may open with a [ that stands alone at the end of its line, and
//   may end with a comma before its ].
// It refuses with a CLI::ConfigError that names the line and what is wrong
// there, for what CLI11 would take in silence or refuse in words that name
// nothing a person sees:
// - a UTF-16 file (a UTF-8 byte-order mark at the start, as Notepad saves,
//   is dropped);
// - a NUL byte, which would cut the value it is in;
// - a key given twice (also as section.key beside [section] key, or with
//   '_' for '-'), which CLI11 would make a list of;
// - a value whose opening quote is not closed, which CLI11 would take with
//   the quote in it, and a list opened with [ that is not closed, which
//   would swallow the rest of the file.
std::vector<CLI::ConfigItem> ReadConfigItems(std::istream& input);

// A key as CLI11 matches it to an option: case and '_' for '-' do not count.
std::string NormalisedKey(std::string key);

}  // namespace cfg::cli
