#pragma once

#include <string>

namespace cfg {

// The path in a form that a library opening files by a narrow name through
// the C runtime can open (CLI11's configuration reader): as it is on POSIX,
// where names are bytes; on Windows, where the C runtime's narrow names are
// in the ANSI code page (and std::filesystem's are taken byte by byte), a
// UTF-8 path beyond ASCII as its short (8.3) form when that is ASCII, else
// in the ANSI code page when that holds every character, else unchanged.
// The short form exists where the volume makes short names (Windows' own
// drive does by default).
std::string NarrowOpenablePath(const std::string& path);

}  // namespace cfg
