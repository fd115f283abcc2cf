#pragma once

#include <string>

namespace cfg::probe {

// One answer line on stdout, escaped (EscapeLine), written at once so that a
// script driving the probe through a pipe sees each answer as it comes.
void PrintLine(const std::string& utf8);

// A message on stderr, "window-probe: " first.
void PrintError(const std::string& message);

}  // namespace cfg::probe
