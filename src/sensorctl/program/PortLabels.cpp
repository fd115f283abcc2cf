#include "sensorctl/program/PortLabels.h"

#include <algorithm>

namespace cfg::program {

namespace {

constexpr char Ellipsis[] = "…";
constexpr char Separators[] = "/\\-_.:";

bool IsSeparator(char c) { return std::string(Separators).find(c) != std::string::npos; }

// Bytes at the start that every name has, up to and with its last separator.
std::size_t SharedStart(const std::vector<std::string>& names) {
  std::size_t shared = names.front().size();
  for (const auto& name : names) {
    const auto differs = std::mismatch(name.begin(), name.begin() + std::min(shared, name.size()),
                                       names.front().begin());
    shared = static_cast<std::size_t>(differs.first - name.begin());
  }
  while (shared > 0 && !IsSeparator(names.front()[shared - 1])) --shared;
  return shared;
}

// Bytes at the end that every name has after `start`, from and with a separator.
std::size_t SharedEnd(const std::vector<std::string>& names, std::size_t start) {
  std::size_t shared = std::string::npos;
  for (const auto& name : names) {
    const std::size_t most = std::min(shared, name.size() - start);
    const auto differs = std::mismatch(name.rbegin(), name.rbegin() + most, names.front().rbegin());
    shared = static_cast<std::size_t>(differs.first - name.rbegin());
  }
  const std::string& first = names.front();
  while (shared > 0 && !IsSeparator(first[first.size() - shared])) --shared;
  return shared;
}

// "~" and the last width - 1 characters: the end of a device's name (its
// number, its serial and interface) is what tells it apart.
std::string KeepEnd(const std::string& text, std::size_t width) {
  std::size_t from = text.size();
  for (std::size_t characters = 0; characters < width - 1 && from > 0; ++characters) {
    do --from;  // back to the first byte of the character before
    while (from > 0 && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80);
  }
  return "~" + text.substr(from);
}

}  // namespace

std::size_t Utf8Characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::vector<std::string> PortLabels(const std::vector<std::string>& ports, std::size_t width) {
  const auto fits = [width](const std::string& name) { return Utf8Characters(name) <= width; };
  if (ports.size() < 2 || std::all_of(ports.begin(), ports.end(), fits)) return ports;
  const std::size_t start = SharedStart(ports);
  const std::size_t end = SharedEnd(ports, start);
  std::vector<std::string> labels;
  for (const auto& port : ports) {
    std::string label = (start > 0 ? Ellipsis : "") + port.substr(start, port.size() - start - end) +
                        (end > 0 ? Ellipsis : "");
    labels.push_back(fits(label) ? label : KeepEnd(label, std::max<std::size_t>(width, 2)));
  }
  return labels;
}

}  // namespace cfg::program
