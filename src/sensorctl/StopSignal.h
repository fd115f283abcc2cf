#pragma once

namespace cfg::cli {

// Ctrl+C (and SIGTERM, SIGHUP where they exist) asks a running command to
// end cleanly instead of killing the program.
void CatchStopSignals();
bool StopRequested();

}  // namespace cfg::cli
