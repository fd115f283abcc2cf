#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "sensorctl/cli/CommonOptions.h"
#include "sensorctl/core/Outcome.h"
#include "sensorctl/program/PassView.h"

namespace cfg::program {

// What the operator is shown of a run. One port: its one record at the end,
// as program has always shown it (OnePortSummary). Several: each port's
// progress on a terminal that fits them (LiveBoard), or a line per port as
// it ends (PassLines).
std::unique_ptr<PassView> ViewOfRun(const cli::CommonOptions& common, const ProgramSettings& settings,
                                    std::size_t ports);

// --to-work refused at the question, before anything was sent: several
// ports are told it as wrong usage; one port as program has always told it,
// with its record in JSON or CSV. The run's exit code.
int ShowRefusal(const cli::CommonOptions& common, const ProgramSettings& settings,
                const std::vector<std::string>& ports, const core::Outcome& consent);

}  // namespace cfg::program
