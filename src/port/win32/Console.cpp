#include <windows.h>

#include <io.h>

#include <cstdlib>

#include "port/Console.h"

namespace cfg {

namespace {
UINT codePageBefore = 0;

void RestoreCodePage() { SetConsoleOutputCP(codePageBefore); }
}  // namespace

void UseUtf8Console() {
  codePageBefore = GetConsoleOutputCP();  // 0 without a console: nothing to do
  if (codePageBefore == 0 || codePageBefore == CP_UTF8) return;
  // The console outlives the program: give it back its code page.
  if (SetConsoleOutputCP(CP_UTF8)) std::atexit(RestoreCodePage);
}

bool StandardInputIsTerminal() { return ::_isatty(0) != 0; }

}  // namespace cfg
