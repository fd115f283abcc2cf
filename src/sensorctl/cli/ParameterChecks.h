#pragma once

#include <CLI/CLI.hpp>

namespace cfg::cli {

// The channels and periods the window's lists offer; anything else is
// refused before anything is sent, with the allowed values in the message.
CLI::Validator ChannelCheck();
CLI::Validator PeriodCheck();

// --channel N and --period S, both required and checked as above.
void AddParameterOptions(CLI::App& command, int& channel, int& period);

}  // namespace cfg::cli
