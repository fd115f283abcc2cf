#include <windows.h>

#include <cstdlib>

#include "port/LiveTerminal.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace cfg {

namespace {
HANDLE console = INVALID_HANDLE_VALUE;
DWORD modeBefore = 0;

void RestoreMode() { SetConsoleMode(console, modeBefore); }
}  // namespace

bool LiveTerminalOnStandardOutput(TerminalSize& size) {
  // A console since Windows 10 moves its cursor on ANSI sequences once asked
  // to; an older one refuses, and a pipe or a file has no console mode.
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return false;
  if (!(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    if (!SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
    // The console outlives the program: give it back its mode.
    console = out;
    modeBefore = mode;
    std::atexit(RestoreMode);
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out, &info)) {
    size.columns = info.srWindow.Right - info.srWindow.Left + 1;
    size.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  }
  return true;
}

}  // namespace cfg
