#include "port/BrokenPipe.h"

#include <csignal>

namespace cfg {

// Ignored, SIGPIPE leaves the write to fail with EPIPE ("Broken pipe").
void FailWritesToABrokenPipe() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace cfg
