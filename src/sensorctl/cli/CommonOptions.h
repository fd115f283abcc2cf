#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "sensorctl/cli/LineOutput.h"
#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/line/AdapterGap.h"
#include "sensorctl/line/ModuleLine.h"

namespace cfg {
class ServiceProcess;
}

namespace cfg::cli {

// USB-serial adapters hold a short reply for up to their latency timer
// (16 ms by default); the window's longest answer window is 50 ms. Twice
// that is still short for a production line.
inline constexpr int DefaultAnswerTimeoutMs = 100;
// A margin over FTDI's default latency timer (AdapterGap.h), so a report
// an adapter hands over in two pieces is still one report; far shorter than
// the shortest sending period, and a data report ends at its known length,
// not at the gap.
inline constexpr int DefaultReportGapMs = line::DefaultLatencyTimerMs + line::LatencyMarginMs;

// The options every command takes.
struct CommonOptions {
  std::string port = "auto";
  std::vector<std::string> ports;  // every --port given, in order: program takes several
  std::string scanFolder;  // POSIX: ports to scan instead of the system's devices
  line::LineTiming timing{DefaultAnswerTimeoutMs, DefaultReportGapMs};
  Format format = Format::Text;
  // Not an option: where every command's results go (main's standard output).
  LineOutput* standardOutput = nullptr;
  // Not an option: the service control manager that started this process
  // (Windows), which the monitor tells how it goes; null when none did.
  ServiceProcess* service = nullptr;
  // Not an option: set, a command that runs for long (monitor) checks its
  // settings as at its start, puts the outcome here (what it refuses, or
  // Done) and ends there: service install's check of a configuration.
  core::Outcome* settingsOnly = nullptr;
};

// The options every command takes, on the program (and after the command's name).
void AddCommonOptions(CLI::App& app, CommonOptions& common);

}  // namespace cfg::cli
