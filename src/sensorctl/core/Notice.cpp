#include "sensorctl/core/Notice.h"

#include <cstdio>

namespace cfg::core {

void Notice(const std::string& command, const std::string& text) {
  const std::string line = "sensorctl" + (command.empty() ? "" : " " + command) + ": " + text + "\n";
  std::fputs(line.c_str(), stderr);  // one write: lines of two threads never mix
  std::fflush(stderr);
}

}  // namespace cfg::core
