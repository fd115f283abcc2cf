#pragma once

namespace cfg {

// Ctrl+C (and SIGTERM where it exists) asks a running command to end
// cleanly instead of killing the program; SIGHUP is caught as
// CatchReopenSignal says.
void CatchStopSignals();
// SIGHUP (where it exists) asks that the files appended to be opened again
// by their names, a log rotation having moved them (logrotate's postrotate,
// `systemctl reload`): never a stop.
void CatchReopenSignal();
// True once for each time that was asked since the last call.
bool TakeReopenRequest();
// What a stop signal does, asked by other means: the service control
// manager's stop or shutdown (from its own thread).
void RequestStop();
bool StopRequested();
// Sleeps for the time given, or less when a stop is asked meanwhile (at
// once, not at the end of the time); true when a stop was asked. Where
// there are descriptors (POSIX), it also ends when `alsoReadable` (>= 0)
// becomes readable.
bool WaitForStop(int milliseconds, int alsoReadable = -1);

}  // namespace cfg
