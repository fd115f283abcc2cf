// window-probe: looks at and drives the running configurator from another
// process in the same Wine prefix and desktop, for end-to-end tests.
//
//   window-probe COMMAND [ARGS...]   one command
//   window-probe -                   one command per line from stdin; blank
//                                    lines and lines starting with # are
//                                    skipped; the first failure ends the run
//
// Answers go to stdout, one line each, in UTF-8, with backslash and control
// characters escaped (\\ \r \n \t \xNN). Script lines take the same escapes
// and double quotes around words with blanks. Exit code 0 on success, 1 when
// a command cannot give its answer (the reason on stderr), 2 on a usage
// error. Every wait is bounded. `window-probe help` lists the commands;
// tools/win32/README.md describes them.
#include <windows.h>
#include <shellapi.h>

#include "Commands.h"
#include "Output.h"
#include "ProbeFailure.h"
#include "TextCodec.h"

namespace cfg::probe {

namespace {

// The arguments as the system received them, converted to UTF-8.
Words Arguments() {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  Words words;
  for (int i = 1; i < count; ++i) words.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return words;
}

// Reads stdin a line at a time, so a script fed through a pipe runs each
// command as soon as its line arrives.
bool ReadLine(std::string& line) {
  line.clear();
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char c = 0;
  DWORD got = 0;
  while (ReadFile(input, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\n') return true;
    line += c;
  }
  return !line.empty();
}

void RunScript() {
  std::string line;
  while (ReadLine(line)) {
    const Words words = SplitWords(line);
    if (words.empty() || words[0][0] == '#') continue;
    RunCommand(words);
  }
}

int Run() {
  try {
    const Words words = Arguments();
    if (words.size() == 1 && words[0] == "-")
      RunScript();
    else
      RunCommand(words);
    return 0;
  } catch (const ProbeFailure& failure) {
    PrintError(failure.what());
    return 1;
  } catch (const UsageError& error) {
    PrintError(error.what());
    return 2;
  }
}

}  // namespace

}  // namespace cfg::probe

int main() { return cfg::probe::Run(); }
