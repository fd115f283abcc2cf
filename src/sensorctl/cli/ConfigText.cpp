#include "sensorctl/cli/ConfigText.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include "sensorctl/core/ExitCode.h"

namespace cfg::cli {

namespace {

constexpr char Whitespace[] = " \t\r\n\f\v";
constexpr char ParentSeparator = '.';

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(Whitespace);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(Whitespace) - first + 1);
}

[[noreturn]] void Refuse(std::size_t line, const std::string& what) {
  throw CLI::ConfigError("line " + std::to_string(line) + ": " + what, core::WrongUsage);
}

bool OpensQuote(char c, char before) {
  return (c == '"' || c == '\'') &&
         (before == ',' || before == '[' || std::isspace(static_cast<unsigned char>(before)));
}

// Where the quotes of a value (or of its list's elements) stand: a quote
// opens only where a value or an element begins, as CLI11 takes it
// (O'Brien is text), and is closed by the same quote.
struct QuoteScan {
  char open = 0;        // the quote still open at the end, 0 if none
  std::size_t comment;  // where a '#' outside quotes starts a comment, or npos
};

QuoteScan ScanQuotes(const std::string& value, char before = ',') {
  QuoteScan scan{0, std::string::npos};
  for (std::size_t at = 0; at < value.size(); ++at) {
    const char c = value[at];
    if (scan.open != 0) {
      if (c == scan.open) scan.open = 0;
    } else if (c == '#') {
      scan.comment = at;
      return scan;
    } else if (OpensQuote(c, before)) {
      scan.open = c;
    }
    before = c;
  }
  return scan;
}

// The value up to its comment: a '#' within quotes is text.
std::string WithoutComment(const std::string& text) {
  const QuoteScan scan = ScanQuotes(text);
  return Trimmed(scan.comment == std::string::npos ? text : text.substr(0, scan.comment));
}

std::string FullName(const std::string& section, const std::string& name) {
  return section == "default" ? name : section + "." + name;
}

// "[monitor]" and "[[monitor]]" name the section monitor; [default] is the top.
std::string SectionOf(const std::string& line) {
  std::string section = line.substr(1, line.size() - 2);
  if (section.size() > 1 && section.front() == '[' && section.back() == ']')
    section = section.substr(1, section.size() - 2);
  return CLI::detail::to_lower(section) == "default" ? std::string("default") : section;
}

// A NUL byte would cut the value it is in where the value is used.
void RefuseNul(const std::string& line, std::size_t number, const std::string& key) {
  if (line.find('\0') == std::string::npos) return;
  Refuse(number, (key.empty() ? "" : key + ": ") +
                     "a NUL byte (\\0), which no value may hold: the file is not text, or was cut");
}

// The key a line gives, for a message: section.key, or nothing.
std::string KeyOfLine(const std::string& line, const std::string& section) {
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos || (!line.empty() && line.front() == '[')) return {};
  return FullName(section, Trimmed(line.substr(0, equals)));
}

// A value that opens a list: its elements, from this line and those after
// it up to the ] that closes it.
std::vector<std::string> ListElements(std::string list, const std::vector<std::string>& lines,
                                      std::size_t& at, const std::string& name) {
  const std::size_t first = at;
  // Closed when the ] at its end stands outside quotes.
  const auto closed = [](const std::string& text) {
    return text.size() > 1 && text.back() == ']' && ScanQuotes(text.substr(0, text.size() - 1), '[').open == 0;
  };
  while (!closed(list)) {
    if (ScanQuotes(list.substr(1), '[').open != 0)
      Refuse(first + 1, name + ": the quote (" + ScanQuotes(list.substr(1), '[').open +
                            ") that opens its value is not closed");
    if (++at >= lines.size()) Refuse(first + 1, name + ": the list opened with [ is not closed");
    RefuseNul(lines[at], at + 1, name);
    list += WithoutComment(Trimmed(lines[at]));
  }
  std::string inner = Trimmed(list.substr(1, list.size() - 2));
  if (!inner.empty() && inner.back() == ',') inner.pop_back();  // TOML's trailing comma
  return CLI::detail::split_up(inner, ',');
}

std::string FileText(std::istream& input) {
  std::string text(MaxConfigBytes + 1, '\0');
  input.read(&text[0], static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(input.gcount()));
  if (text.size() > MaxConfigBytes)
    throw CLI::ConfigError("larger than 1 MiB: a configuration file is some lines of text", core::WrongUsage);
  if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0)
    throw CLI::ConfigError("saved as UTF-16: save it as UTF-8", core::WrongUsage);
  // What Notepad puts first in a UTF-8 file says nothing to the reader.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// The file's lines, as std::getline splits them.
std::vector<std::string> LinesOf(std::istream& input) {
  std::vector<std::string> lines;
  std::istringstream text(FileText(input));
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  return lines;
}

// A key's name and its values, as CLI11 splits them.
struct KeyValues {
  std::string name;
  std::vector<std::string> values;
};

// The key and values that lines[at] gives (at moves on past the lines a
// list goes on over), unquoted as CLI11 does it.
KeyValues ReadKeyLine(const std::string& line, const std::vector<std::string>& lines, std::size_t& at,
                      const std::string& section) {
  KeyValues key;
  const auto equals = line.find('=');
  if (equals == std::string::npos) {
    key.name = WithoutComment(line);  // a flag given alone: true
    key.values = {"true"};
  } else {
    key.name = Trimmed(line.substr(0, equals));
    const std::string value = WithoutComment(Trimmed(line.substr(equals + 1)));
    if (!value.empty() && value.front() == '[') {
      key.values = ListElements(value, lines, at, FullName(section, key.name));
    } else {
      if (const char quote = ScanQuotes(value).open)
        Refuse(at + 1, FullName(section, key.name) + ": the quote (" + quote + ") that opens its value is not closed");
      // As CLI11 splits a value that is no [ list: at commas, else at spaces.
      key.values = value.find(',') != std::string::npos   ? CLI::detail::split_up(value, ',')
                   : value.find(' ') != std::string::npos ? CLI::detail::split_up(value)
                                                          : std::vector<std::string>{value};
    }
  }
  if (key.name.find(ParentSeparator) == std::string::npos) CLI::detail::remove_quotes(key.name);
  for (std::string& value : key.values) CLI::detail::remove_quotes(value);
  return key;
}

// The end of a section, as CLI11 marks it: an item "--" under its parents.
void EndSection(std::vector<CLI::ConfigItem>& output, const std::string& section) {
  std::string none;
  output.emplace_back();
  output.back().parents = CLI::detail::generate_parents(section, none, ParentSeparator);
  output.back().name = "--";
}

// The end of the file ends the last section, and each section it is in.
void EndFile(std::vector<CLI::ConfigItem>& output, const std::string& section) {
  if (section == "default") return;
  EndSection(output, section);
  while (output.back().parents.size() > 1) {
    output.push_back(output.back());
    output.back().parents.pop_back();
  }
}

}  // namespace

std::string NormalisedKey(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) {
    return c == '_' ? '-' : static_cast<char>(std::tolower(c));
  });
  return key;
}

std::vector<CLI::ConfigItem> ReadConfigItems(std::istream& input) {
  const std::vector<std::string> lines = LinesOf(input);
  std::vector<CLI::ConfigItem> output;
  std::map<std::string, std::size_t> firstLineOf;  // each key, as CLI11 matches it
  std::string section = "default";
  for (std::size_t at = 0; at < lines.size(); ++at) {
    const std::string line = Trimmed(lines[at]);
    RefuseNul(line, at + 1, KeyOfLine(line, section));
    if (line.size() < 3) continue;  // CLI11 takes no meaning from a shorter line
    if (line.front() == '[' && line.back() == ']') {
      if (section != "default") EndSection(output, section);
      section = SectionOf(line);
      if (section != "default") CLI::detail::checkParentSegments(output, section, ParentSeparator);
      continue;
    }
    if (line.front() == ';' || line.front() == '#') continue;
    const std::size_t number = at + 1;
    KeyValues key = ReadKeyLine(line, lines, at, section);
    const auto [first, isNew] = firstLineOf.emplace(NormalisedKey(FullName(section, key.name)), number);
    if (!isNew)
      Refuse(number, FullName(section, key.name) + " is given twice (first on line " + std::to_string(first->second) +
                         ")");
    output.emplace_back();
    output.back().parents = CLI::detail::generate_parents(section, key.name, ParentSeparator);
    output.back().name = std::move(key.name);
    output.back().inputs = std::move(key.values);
  }
  EndFile(output, section);
  return output;
}

}  // namespace cfg::cli
