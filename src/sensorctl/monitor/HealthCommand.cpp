/*
 * Registers the health command and judges the monitor's health file, turning the result into a
 * printed line and an exit code. Parsing fills a shared path, then the callback reads the file
 * under a size cap and passes its contents to JudgeHealthFile. A missing path is wrong usage,
 * while a file that cannot be used counts as unhealthy.
 */
#include "sensorctl/monitor/HealthCommand.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "port/SmallFile.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/monitor/HealthFile.h"

namespace cfg::monitor {

namespace {

// A health file is three short lines; anything larger is something else.
constexpr std::size_t MaxHealthFileBytes = 4096;

int JudgeHealth(const std::string& path) {
  if (path.empty()) {
    core::Notice("health", std::string("no --health-file given (nor ") + HealthFileVariable + ")");
    return core::WrongUsage;
  }
  std::string contents, cause;
  switch (ReadSmallFile(path, MaxHealthFileBytes, contents, cause)) {
    case SmallFileRead::Read:
      break;
    case SmallFileRead::CannotRead:
      // Most often: no monitor has started (yet), or it has stopped and removed it.
      std::printf("unhealthy: %s cannot be read (%s): is sensorctl monitor --health-file running?\n", path.c_str(),
                  cause.c_str());
      return core::Unhealthy;
    case SmallFileRead::NotRegular:
    case SmallFileRead::TooLarge:
      std::printf("unhealthy: %s: not a health file written by sensorctl monitor\n", path.c_str());
      return core::Unhealthy;
  }
  // The wall clock is passed because the file's time stamp is in system time, which the two
  // processes share.
  const HealthVerdict verdict = JudgeHealthFile(contents, std::chrono::system_clock::now());
  std::printf("%s\n", verdict.text.c_str());
  return verdict.healthy ? core::Done : core::Unhealthy;
}

}  // namespace

void AddHealthFileOption(CLI::App& command, std::string& path, const char* help) {
  command.add_option("--health-file", path, help)->type_name("FILE")->envname(HealthFileVariable);
}

void AddHealthCommand(CLI::App& app, cli::CommandTable& commands) {
  CLI::App* health = app.add_subcommand(
      "health", "Whether the monitor that keeps --health-file is healthy: exit 0, or 1 with the reason");
  health->footer(core::ExitCodesHelp);
  // The option keeps a reference to this string, and parsing fills it only after this function has
  // returned; a plain local would dangle.
  auto path = std::make_shared<std::string>();  // lives as long as the callback
  AddHealthFileOption(*health, *path, "the file the monitor keeps (monitor --health-file)");
  commands.Add(health, [path] { return JudgeHealth(*path); });
}

}  // namespace cfg::monitor
