#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace cfg::cli {

// The help of a command lists the common options too, which it takes
// before or after its name: CLI11 lists a command's own alone. Given to
// the top of the command line before the commands are added, which take it
// over from there.
class CommandHelp : public CLI::Formatter {
 public:
  std::string make_footer(const CLI::App* app) const override;
};

}  // namespace cfg::cli
