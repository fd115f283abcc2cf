#pragma once

#include <cstddef>
#include <string>

namespace cfg {

enum class SmallFileRead { Read, CannotRead, NotRegular, TooLarge };

// The bytes of a small regular file (a password file, a credential). It is
// opened without waiting and looked at before it is read, so that a FIFO
// cannot hold the caller and a device cannot fill its memory. CannotRead
// puts the system's words for the cause in `cause`; TooLarge means more
// than maxBytes.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& cause);

// The first line of a regular file, without its line end, looking at no
// more than maxBytes; empty when there is none or it cannot be read.
std::string FirstLineOf(const std::string& path, std::size_t maxBytes);

// Whether anything (a file, a folder, a device) is at path.
bool PathExists(const std::string& path);

}  // namespace cfg
