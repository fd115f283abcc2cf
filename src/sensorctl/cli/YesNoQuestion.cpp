#include "sensorctl/cli/YesNoQuestion.h"

#include <cctype>
#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define IS_TERMINAL(fd) _isatty(fd)
#else
#include <unistd.h>
#define IS_TERMINAL(fd) isatty(fd)
#endif

namespace cfg::cli {

std::optional<bool> AskOnTerminal(const std::string& question) {
  if (!IS_TERMINAL(0)) return std::nullopt;
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return answer == "y" || answer == "yes";
}

}  // namespace cfg::cli
