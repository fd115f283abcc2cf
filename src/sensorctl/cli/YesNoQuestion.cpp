#include "sensorctl/cli/YesNoQuestion.h"

#include <cctype>
#include <cstdio>
#include <iostream>

#include "port/Console.h"

namespace cfg::cli {

std::optional<bool> AskOnTerminal(const std::string& question) {
  if (!StandardInputIsTerminal()) return std::nullopt;
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  for (auto& c : answer) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return answer == "y" || answer == "yes";
}

}  // namespace cfg::cli
