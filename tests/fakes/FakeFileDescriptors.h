#pragma once

#include <map>
#include <string>
#include <vector>

namespace cfg::fake {

// The file calls of port/FileDescriptors.h over files held in memory, for
// tests of the appending policies that must see each call: linked instead of
// a system's FileDescriptors.cpp. Every call is logged in order ("open PATH",
// "write N", "flush", "truncate N", "close").
struct FileSystem {
  struct File {
    std::string bytes;
    bool regular = true;
  };
  std::map<std::string, File> files;
  std::vector<std::string> calls;
  std::string flushFailure;  // when set, every flush fails with it as the cause

  static FileSystem& Current();
};

}  // namespace cfg::fake
