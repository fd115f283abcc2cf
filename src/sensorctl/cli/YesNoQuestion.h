#pragma once

#include <optional>
#include <string>

namespace cfg::cli {

// Asks a yes/no question on the terminal; "y" or "yes" is yes, anything
// else no. Nothing when standard input is not a terminal: a script must say
// --yes instead.
std::optional<bool> AskOnTerminal(const std::string& question);

}  // namespace cfg::cli
