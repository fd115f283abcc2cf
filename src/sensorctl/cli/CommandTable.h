#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

namespace cfg::cli {

// The program's commands, each with its run: once the command line is read,
// the command given runs, and its run gives the program's exit code.
class CommandTable {
 public:
  using Run = std::function<int()>;

  void Add(CLI::App* command, Run run) { commands_.emplace_back(command, std::move(run)); }

  // The exit code of the command given; Done when none was (only --help or
  // --version, which end the parse themselves).
  int RunGiven() const;

 private:
  std::vector<std::pair<CLI::App*, Run>> commands_;
};

}  // namespace cfg::cli
