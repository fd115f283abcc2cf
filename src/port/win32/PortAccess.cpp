// sensorctl's ports on Windows: COM port names, opened with the window's line
// settings for overlapped I/O.
#include <windows.h>
#include <mmsystem.h>

#include "protocol/LinkSettings.h"
#include "protocol/CandidatePortRange.h"
#include "port/PortAccess.h"
#include "port/win32/OverlappedPort.h"
#include "port/win32/WaitableChannel.h"

namespace cfg {

namespace {

std::string OpenFailure(const std::string& name, DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return name + ": not found (no such port)";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return name + ": busy or denied: another program may hold it";
    case ERROR_SUCCESS:
      return name + ": not a serial port, or its line settings are refused";
    default:
      return name + ": cannot be opened (error " + std::to_string(error) + ")";
  }
}

}  // namespace

std::unique_ptr<WaitableChannel> OpenPort(const std::string& given, std::string& error) {
  // The port opens through "\\.\" in any case: a name given in that form is the same port.
  const std::string prefix = "\\\\.\\";
  const std::string name =
      given.compare(0, prefix.size(), prefix) == 0 ? given.substr(prefix.size()) : given;
  // Wait time-outs end on the system timer's tick, about 15.6 ms unless
  // raised: far too coarse for the quiet gap (30 ms by default) that ends a report.
  static const bool resolutionRaised = [] {
    timeBeginPeriod(1);
    return true;
  }();
  (void)resolutionRaised;

  DWORD failure = ERROR_SUCCESS;
  auto port = Win32OverlappedPort::Open(name, ModuleLinkSettings, failure);
  if (!port) {
    error = OpenFailure(name, failure);
    return nullptr;
  }
  // Whatever the device sent before the tool came is nobody's answer.
  PurgeComm(port->Handle(), PURGE_RXCLEAR);
  return std::make_unique<Win32WaitableChannel>(std::move(port));
}

std::vector<std::string> CandidatePorts(const std::string&) {
  std::vector<std::string> names;
  for (int n = FirstCandidatePort; n <= LastCandidatePort; ++n) names.push_back(CandidatePortName(n));
  return names;
}

}  // namespace cfg
