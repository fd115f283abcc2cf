#pragma once

#include <string>

namespace cfg {

// Where Windows keeps the PATH that new processes get: every user's
// (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment) or
// this user's (HKCU\Environment), read and written whole, of any length.
enum class PathScope { Machine, User };

struct StoredPath {
  bool present = false;     // the value exists
  std::string value;        // UTF-8
  bool expandable = true;   // REG_EXPAND_SZ (%SystemRoot% and the like stay as written), else REG_SZ
};

// False with error set when it cannot be read (or this system keeps no such PATH).
bool ReadStoredPath(PathScope scope, StoredPath& path, std::string& error);
// Written with its type kept, then running programs (Explorer, and the
// consoles started from it) are told that the environment changed.
bool WriteStoredPath(PathScope scope, const StoredPath& path, std::string& error);

}  // namespace cfg
