#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace cfg::history {

// monitor --history FILE and how long it keeps what, as the command line
// and the configuration file give them ("30d", "10y").
struct HistoryOptions {
  std::string path;  // empty: no history
  std::string keepRaw = "30d";
  std::string keepMinutes = "10y";
};

// --history, --history-keep-raw, --history-keep-minutes.
void AddHistoryOptions(CLI::App& monitor, HistoryOptions& options);

}  // namespace cfg::history
