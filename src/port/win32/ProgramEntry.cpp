// The entry point of a console program built with -municode: the C runtime
// hands over the command line as the system has it, in UTF-16.
#include <string>
#include <vector>

#include "port/ProgramEntry.h"
#include "port/win32/TextEncoding.h"

extern "C" int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(cfg::Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return cfg::ProgramMain(argc, pointers.data());
}
