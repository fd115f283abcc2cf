#pragma once

namespace cfg {

// Ctrl+C (and SIGTERM, SIGHUP where they exist) asks a running command to
// end cleanly instead of killing the program.
void CatchStopSignals();
bool StopRequested();
// Sleeps for the time given, or less when a stop is asked meanwhile (at
// once, not at the end of the time); true when a stop was asked. Where
// there are descriptors (POSIX), it also ends when `alsoReadable` (>= 0)
// becomes readable.
bool WaitForStop(int milliseconds, int alsoReadable = -1);

}  // namespace cfg
