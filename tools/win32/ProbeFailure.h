#pragma once

#include <stdexcept>
#include <string>

namespace cfg::probe {

// A command that could not give its answer: the window is missing, a wait
// ran out, a control does not hold what was asked for. Exit code 1.
struct ProbeFailure : std::runtime_error {
  explicit ProbeFailure(const std::string& what) : std::runtime_error(what) {}
};

// A command line the probe does not understand. Exit code 2.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace cfg::probe
