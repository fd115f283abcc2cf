#include "port/win32/SerialSettings.h"

namespace cfg {

namespace {
constexpr std::size_t MaxNameLength = 59;
}

std::string SerialDevicePath(const std::string& name) {
  return "\\\\.\\" + name.substr(0, MaxNameLength);
}

void ApplyLinkSettings(DCB& dcb, const LinkSettings& settings) {
  dcb.BaudRate = static_cast<DWORD>(settings.baudRate);
  dcb.ByteSize = static_cast<BYTE>(settings.dataBits);
  dcb.Parity = static_cast<BYTE>(settings.parity);  // 0 none, as NOPARITY
  dcb.StopBits = settings.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
  dcb.fParity = TRUE;
  // No handshake: CTS is not watched and RTS is held off while the port is open.
  dcb.fOutxCtsFlow = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  // Nor any other flow control or byte handling another program may have left
  // on the driver: it would stop or fail our writes and reads, or change bytes.
  // DTR stays as it was, since some devices reset when it changes.
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fAbortOnError = FALSE;
}

COMMTIMEOUTS LinkTimeouts() {
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 0;
  timeouts.ReadTotalTimeoutConstant = 0;
  timeouts.WriteTotalTimeoutMultiplier = 100;
  timeouts.WriteTotalTimeoutConstant = 10;
  return timeouts;
}

}  // namespace cfg
