#include "sensorctl/commands/PortsCommand.h"

#include <cstdio>

#include "port/PortAccess.h"
#include "sensorctl/core/Notice.h"
#include "sensorctl/cli/OutputFormat.h"
#include "sensorctl/line/PortScan.h"
#include "sensorctl/core/ExitCode.h"

namespace cfg::commands {

namespace {

int RunPorts(const cli::CommonOptions& common) {
  const auto probes = line::ProbePorts(CandidatePorts(common.scanFolder), common.timing);
  cli::RecordWriter writer(*common.standardOutput, common.format);
  bool anyAnswers = false;
  for (const auto& p : probes) {
    anyAnswers = anyAnswers || p.answers;
    const std::string text = p.port + "  " +
                             (!p.opens     ? "does not open: " + p.detail
                              : p.answers ? std::string("opens, the module answers")
                                          : "opens, no module: " + p.detail);
    if (!writer.Write({{"port", p.port}, {"opens", p.opens}, {"answers", p.answers}, {"detail", p.detail}},
                      text)) {
      core::Notice("ports", common.standardOutput->Failure());
      return core::OutputFailed;
    }
  }
  if (anyAnswers) return core::Done;
  const line::NoModule none = line::WhyNoModule(probes);
  core::Notice("ports", none.what);
  return none.code;
}

}  // namespace

void AddPortsCommand(CLI::App& app, const cli::CommonOptions& common, cli::CommandTable& commands) {
  CLI::App* ports = app.add_subcommand(
      "ports", "The candidate ports, which of them open and which answers the link check");
  ports->footer(core::ExitCodesHelp);
  commands.Add(ports, [&common] { return RunPorts(common); });
}

}  // namespace cfg::commands
