#include <map>

#include "sensorctl/Commands.h"
#include "sensorctl/ExitCode.h"

namespace cfg::cli {

void AddCommonOptions(CLI::App& app, CommonOptions& common) {
  app.add_option("--port", common.port,
#ifdef _WIN32
                 "COMn (COM1 ... COM20 and beyond), or auto: the first of COM1 ... COM20 "
                 "that answers the link check"
#else
                 "DEVICE (/dev/ttyUSB0, /dev/ttyACM0, a pty), or auto: the first serial "
                 "device (ttyUSB*, ttyACM*, ttyAMA*, serial*, ttyS*) that answers the link check"
#endif
                 )
      ->capture_default_str();
  app.add_option("--timeout", common.timing.answerTimeoutMs,
                 "MS to wait for an answer after a command")
      ->check(CLI::Range(1, 60000))
      ->capture_default_str();
  app.add_option("--gap", common.timing.reportGapMs,
                 "MS of quiet line that end a report's text")
      ->check(CLI::Range(1, 10000))
      ->capture_default_str();
  const std::map<std::string, Format> formats{
      {"text", Format::Text}, {"json", Format::Json}, {"csv", Format::Csv}};
  app.add_option("--format", common.format, "text (default), json (one object a line) or csv")
      ->transform(CLI::CheckedTransformer(formats, CLI::ignore_case));
#ifndef _WIN32
  app.add_option("--scan", common.scanFolder,
                 "DIR: auto and ports try the devices in this folder (a folder of links to "
                 "ptys, for instance) instead of the system's")
      ->check(CLI::ExistingDirectory);
#endif
}

}  // namespace cfg::cli
