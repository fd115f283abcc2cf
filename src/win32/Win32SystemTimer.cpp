#include "win32/Win32SystemTimer.h"

#include <windows.h>
#include <mmsystem.h>

namespace cfg {

// Without it Sleep rounds up to the default tick (about 15.6 ms), far longer
// than the link's 1 ms pauses. It is never lowered again: the pauses go on
// for the whole run.
void Win32SystemTimer::RaiseResolution() { timeBeginPeriod(1); }

void Win32SystemTimer::Sleep(int milliseconds) {
  ::Sleep(static_cast<DWORD>(milliseconds < 0 ? 0 : milliseconds));
}

}  // namespace cfg
