#include "port/win32/LineSetup.h"

#include "port/win32/SerialSettings.h"

namespace cfg {

bool SetUpLine(HANDLE port, const LinkSettings& settings) {
  // Queue sizes are only a recommendation; a driver that keeps its own is fine.
  if (settings.inputQueueSize > 0 && settings.outputQueueSize > 0)
    SetupComm(port, static_cast<DWORD>(settings.inputQueueSize),
              static_cast<DWORD>(settings.outputQueueSize));
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(port, &dcb)) return false;
  ApplyLinkSettings(dcb, settings);
  return SetCommState(port, &dcb) != FALSE;
}

}  // namespace cfg
