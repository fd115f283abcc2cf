#include <unistd.h>

#include "port/Console.h"

namespace cfg {

void UseUtf8Console() {}  // terminals here take UTF-8 as it is

bool StandardInputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

}  // namespace cfg
