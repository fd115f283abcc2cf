#pragma once

#include <string>

namespace CLI {
class App;
}

namespace cfg::cli {

// Adds --name to `command`, into `name`.
void AddSensorNameOption(CLI::App& command, std::string& name);

}  // namespace cfg::cli
