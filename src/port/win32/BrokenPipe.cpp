#include "port/BrokenPipe.h"

namespace cfg {

// Windows has no such signal: the write fails by itself.
void FailWritesToABrokenPipe() {}

}  // namespace cfg
