/*
 * Turns one command line into one handler call. The table is filled on first use from four command
 * groups plus echo and help; RunCommand looks up the first word in it, checks the argument count
 * and passes on the rest. Handlers read numbers through Number and Milliseconds, which throw
 * UsageError on words they cannot accept.
 */
#include "Commands.h"

#include <cstdlib>

#include "Output.h"
#include "ProbeFailure.h"

namespace cfg::probe {

namespace {

void Echo(const Words& arguments) {
  std::string line;
  for (const std::string& word : arguments) line += (line.empty() ? "" : " ") + word;
  PrintLine(line);
}

// Declared ahead because BuildTable stores its address, while its body reads the finished table.
void Help(const Words& arguments);

std::vector<Command> BuildTable() {
  std::vector<Command> commands;
  AddWindowCommands(commands);
  AddControlCommands(commands);
  AddInputCommands(commands);
  AddBoxCommands(commands);
  commands.push_back({"echo", "[words...]", 0, 100, Echo});
  commands.push_back({"help", "", 0, 0, Help});
  return commands;
}

const std::vector<Command>& Table() {
  static const std::vector<Command> commands = BuildTable();
  return commands;
}

void Help(const Words&) {
  for (const Command& command : Table())
    PrintLine(std::string(command.name) + (*command.usage ? " " : "") + command.usage);
}

}  // namespace

void RunCommand(const Words& words) {
  if (words.empty()) throw UsageError("no command given");
  for (const Command& command : Table()) {
    if (words[0] != command.name) continue;
    const Words arguments(words.begin() + 1, words.end());
    // Handlers such as Pixel index their arguments untested, so fewest and most must match what
    // they read.
    if (arguments.size() < command.fewest || arguments.size() > command.most)
      throw UsageError(std::string("usage: ") + command.name + " " + command.usage);
    command.run(arguments);
    return;
  }
  throw UsageError("unknown command " + words[0] + " (try help)");
}

int Number(const std::string& word) {
  char* end = nullptr;
  const long value = std::strtol(word.c_str(), &end, 10);
  // strtol stops at the first character it cannot use: "12x" leaves end at 'x' and is refused. An
  // empty word leaves end at the terminator, hence its own test.
  if (word.empty() || *end != '\0') throw UsageError("not a number: " + word);
  return static_cast<int>(value);
}

unsigned long Milliseconds(const Words& arguments, std::size_t index, unsigned long fallback) {
  if (index >= arguments.size()) return fallback;
  const int value = Number(arguments[index]);
  if (value < 0) throw UsageError("a time cannot be negative: " + arguments[index]);
  return static_cast<unsigned long>(value);
}

}  // namespace cfg::probe
