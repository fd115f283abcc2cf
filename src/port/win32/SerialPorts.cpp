#include "port/win32/SerialPorts.h"

#include "port/win32/LineSetup.h"
#include "port/win32/SerialSettings.h"

namespace cfg {

std::unique_ptr<SerialChannel> Win32SerialPorts::Open(const std::string& name,
                                                      const LinkSettings& settings) {
  if (name.empty()) return nullptr;  // "\\.\" alone names no port
  const HANDLE handle = CreateFileA(SerialDevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;  // missing, or held by another program
  // From here on every early return closes the port.
  auto channel = std::make_unique<Win32SerialChannel>(handle);

  if (!SetUpLine(handle, settings)) return nullptr;  // not a serial device, or its settings refused

  // Reads wait for their whole count (callers ask only for what is waiting);
  // writes give up, so a stuck line cannot hold the window thread for long.
  // A driver that refuses them keeps its own; the link still works.
  COMMTIMEOUTS timeouts = LinkTimeouts();
  SetCommTimeouts(handle, &timeouts);
  return channel;
}

}  // namespace cfg
