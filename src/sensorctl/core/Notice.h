#pragma once

#include <string>

namespace cfg::core {

// The tool's one writer of a line on standard error: "sensorctl COMMAND:
// TEXT", or "sensorctl: TEXT" where no command is in question. Every
// failure and notice a person or a journal reads goes through it, so that
// each names what said it.
void Notice(const std::string& command, const std::string& text);

}  // namespace cfg::core
