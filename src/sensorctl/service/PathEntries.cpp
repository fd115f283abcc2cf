#include "sensorctl/service/PathEntries.h"

#include <vector>

namespace cfg::service {

namespace {

std::string Comparable(std::string text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  while (!text.empty() && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> entries;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = path.find(';', start);
    entries.push_back(path.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return entries;
    start = end + 1;
  }
}

}  // namespace

bool NamesFolder(const std::string& entry, const std::string& folder) {
  const std::string wanted = Comparable(folder);
  return !wanted.empty() && Comparable(entry) == wanted;
}

std::string WithoutFolder(const std::string& path, const std::string& folder) {
  std::string kept;
  bool first = true;
  for (const std::string& entry : Entries(path)) {
    if (NamesFolder(entry, folder)) continue;
    if (!first) kept += ';';
    kept += entry;
    first = false;
  }
  return kept;
}

std::string WithFolder(const std::string& path, const std::string& folder) {
  for (const std::string& entry : Entries(path))
    if (NamesFolder(entry, folder)) return path;
  if (path.empty()) return folder;
  return path + (path.back() == ';' ? "" : ";") + folder;
}

}  // namespace cfg::service
