#pragma once

namespace cfg {

struct TerminalSize {
  int columns = 80;
  int rows = 24;
};

// True when standard output is a terminal that moves its cursor on ANSI
// sequences (on Windows, a console that takes them once asked to), with its
// size; false for a pipe, a file, or a terminal that takes none. Each
// system has its own.
bool LiveTerminalOnStandardOutput(TerminalSize& size);

}  // namespace cfg
