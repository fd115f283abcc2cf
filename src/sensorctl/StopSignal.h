#pragma once

namespace cfg::cli {

// Ctrl+C (and SIGTERM, SIGHUP where they exist) asks a running command to
// end cleanly instead of killing the program.
void CatchStopSignals();
bool StopRequested();
// Sleeps for the time given, or less when a stop is asked meanwhile (at
// once, not at the end of the time); true when a stop was asked.
bool WaitForStop(int milliseconds);

}  // namespace cfg::cli
