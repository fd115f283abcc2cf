#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cfg::program {

// Characters of UTF-8 text (a continuation byte is no character of its own).
std::size_t Utf8Characters(const std::string& text);

// What the live board shows of each port in `width` characters: the names
// as they are when they fit; otherwise what tells them apart. The beginning
// and the end that all names share (/dev/serial/by-id/usb-FTDI_..._ and
// -if00-port0), cut at a separator, become "…", and what is still too long
// keeps its end, after "~".
std::vector<std::string> PortLabels(const std::vector<std::string>& ports, std::size_t width);

}  // namespace cfg::program
