#pragma once

namespace cfg {

// A console program's own main, called by the system's entry point with its
// arguments in UTF-8: as given on a POSIX system, and on Windows from the
// wide command line (wmain), since the narrow one is in the ANSI code page
// (1251 on a Russian system) and loses every character outside it. Each
// system has its entry point; the program defines this.
int ProgramMain(int argc, char** argv);

}  // namespace cfg
