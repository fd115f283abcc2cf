#pragma once

#include <string>
#include <vector>

namespace cfg::probe {

// A command's arguments, the command's own name not included.
using Words = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;  // arguments, for the help text
  std::size_t fewest;
  std::size_t most;
  void (*run)(const Words& arguments);
};

// Each group of commands lives in a file of its own.
void AddWindowCommands(std::vector<Command>& commands);
void AddControlCommands(std::vector<Command>& commands);
void AddInputCommands(std::vector<Command>& commands);
void AddBoxCommands(std::vector<Command>& commands);

// Runs one command line (the name first); ProbeFailure or UsageError when it
// cannot answer.
void RunCommand(const Words& words);

// A time limit argument in milliseconds, the fallback when it is left out.
unsigned long Milliseconds(const Words& arguments, std::size_t index, unsigned long fallback);
// A whole number argument.
int Number(const std::string& word);

}  // namespace cfg::probe
