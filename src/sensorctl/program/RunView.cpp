#include "sensorctl/program/RunView.h"

#include <cstdio>

#include "port/LiveTerminal.h"
#include "sensorctl/core/ExitCode.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/program/LiveBoard.h"
#include "sensorctl/program/OnePortSummary.h"
#include "sensorctl/program/PassLines.h"

namespace cfg::program {

std::unique_ptr<PassView> ViewOfRun(const cli::CommonOptions& common, const ProgramSettings& settings,
                                    std::size_t ports) {
  if (ports == 1) return std::make_unique<OnePortSummary>(common, settings);
  TerminalSize size;
  if (common.format == cli::Format::Text && LiveTerminalOnStandardOutput(size) &&
      LiveBoard::Fits(common.ports.size(), size))
    return std::make_unique<LiveBoard>(stdout, common.ports, settings, size);
  return std::make_unique<PassLines>(*common.standardOutput, stderr, common.format, settings);
}

int ShowRefusal(const cli::CommonOptions& common, const ProgramSettings& settings,
                const std::vector<std::string>& ports, const core::Outcome& consent) {
  if (ports.size() > 1) {
    core::Notice("program", FailedAt("confirm", consent.message));
    return core::WrongUsage;
  }
  PassRecord refused;
  refused.port = ports.front();
  refused.pass.failedStep = "confirm";
  refused.started = refused.ended = std::chrono::system_clock::now();
  refused.outcome = consent;
  return OnePortSummary(common, settings).Finish({refused});
}

}  // namespace cfg::program
