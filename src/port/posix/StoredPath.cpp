// A POSIX system keeps no PATH for new processes in one place a program
// changes: the shells' profiles set it.
#include "port/StoredPath.h"

namespace cfg {

namespace {
constexpr char NotHere[] = "the stored PATH is Windows' (its registry); a POSIX system has none";
}

bool ReadStoredPath(PathScope, StoredPath&, std::string& error) {
  error = NotHere;
  return false;
}

bool WriteStoredPath(PathScope, const StoredPath&, std::string& error) {
  error = NotHere;
  return false;
}

}  // namespace cfg
