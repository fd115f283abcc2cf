#include "sensorctl/cli/ConfigText.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

namespace {

constexpr char Whitespace[] = " \t\r\n\f\v";

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(Whitespace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(Whitespace) - first + 1);
}

// CLI11 ends a value at its first '#', quoted or not.
std::string WithoutComment(const std::string& text) { return Trimmed(text.substr(0, text.find('#'))); }

[[noreturn]] void Refuse(std::size_t line, const std::string& what) {
  throw CLI::ConfigError("line " + std::to_string(line) + ": " + what, WrongUsage);
}

// "[monitor]" and "[[monitor]]" name the section monitor; [default] is the top.
std::string SectionOf(const std::string& line) {
  std::string section = line.substr(1, line.size() - 2);
  if (section.size() > 1 && section.front() == '[' && section.back() == ']')
    section = section.substr(1, section.size() - 2);
  std::string lower = section;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower == "default" ? std::string() : section;
}

// The quote that opens the value, or an element of its list, and is not
// closed; 0 when there is none. A quote opens only where a value or an
// element begins, as CLI11 takes it: O'Brien is text.
char UnclosedQuote(const std::string& value) {
  char open = 0;
  char before = ',';
  for (const char c : value) {
    if (open != 0) {
      if (c == open) open = 0;
    } else if ((c == '"' || c == '\'') &&
               (before == ',' || before == '[' || std::isspace(static_cast<unsigned char>(before)))) {
      open = c;
    }
    before = c;
  }
  return open;
}

struct KeyLine {
  std::string name;   // as written, its quotes taken off where CLI11 takes them off
  std::string value;  // up to its comment; a list with its lines after the first joined
  bool commentCut = false;
};

// One line that gives a key, and the lines after it that its open list takes.
KeyLine ReadKeyLine(const std::string& line, std::istream& lines, std::size_t& number) {
  KeyLine key;
  const auto equals = line.find('=');
  if (equals == std::string::npos) {
    key.name = WithoutComment(line);  // a flag given alone: true
  } else {
    key.name = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    key.value = WithoutComment(value);
    key.commentCut = key.value.size() != value.size();
  }
  if (key.name.find('.') == std::string::npos && key.name.size() > 1 &&
      (key.name.front() == '"' || key.name.front() == '\'') && key.name.front() == key.name.back())
    key.name = key.name.substr(1, key.name.size() - 2);
  const std::size_t first = number;
  if (key.value.size() > 1 && key.value.front() == '[') {
    for (std::string more; key.value.back() != ']'; key.value += Trimmed(more), ++number) {
      if (!std::getline(lines, more)) Refuse(first, key.name + ": the list opened with [ is not closed");
    }
  }
  return key;
}

void CheckLines(const std::string& text) {
  std::istringstream lines(text);
  std::map<std::string, std::size_t> firstLineOf;  // each key, as CLI11 matches it
  std::string section;                             // empty at the top
  std::string line;
  for (std::size_t number = 1; std::getline(lines, line); ++number) {
    line = Trimmed(line);
    if (line.size() < 3) continue;  // CLI11 takes no meaning from a shorter line
    if (line.front() == '[' && line.back() == ']') {
      section = SectionOf(line);
      continue;
    }
    if (line.front() == ';' || line.front() == '#') continue;
    const std::size_t at = number;
    const KeyLine key = ReadKeyLine(line, lines, number);
    const std::string name = section.empty() ? key.name : section + "." + key.name;
    if (const char quote = UnclosedQuote(key.value))
      Refuse(at, name + ": the quote (" + quote + ") that opens its value is not closed" +
                     (key.commentCut ? " (a # starts a comment, also within quotes)" : ""));
    const auto [first, isNew] = firstLineOf.emplace(NormalisedKey(name), at);
    if (!isNew) Refuse(at, name + " is given twice (first on line " + std::to_string(first->second) + ")");
  }
}

}  // namespace

std::string NormalisedKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
    return c == '_' ? '-' : static_cast<char>(std::tolower(c));
  });
  return key;
}

std::string CheckedConfigText(std::istream& input) {
  std::string text(MaxConfigBytes + 1, '\0');
  input.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(input.gcount()));
  if (text.size() > MaxConfigBytes)
    throw CLI::ConfigError("larger than 1 MiB: a configuration file is some lines of text", WrongUsage);
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
    throw CLI::ConfigError("saved as UTF-16: save it as UTF-8", WrongUsage);
  // What Notepad puts first in a UTF-8 file says nothing to the reader.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  CheckLines(text);
  return text;
}

}  // namespace cfg::cli
