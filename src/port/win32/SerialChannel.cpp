#include "port/win32/SerialChannel.h"

namespace cfg {

Win32SerialChannel::~Win32SerialChannel() { CloseHandle(handle_); }

std::int32_t Win32SerialChannel::AvailableInput() {
  DWORD errors = 0;
  COMSTAT status{};
  // Fails once the device has gone (an unplugged adapter; under Wine a
  // hung-up tty). Nothing can be read then, and since reads have no time-out,
  // only 0 is a count that is safe to read.
  if (!ClearCommError(handle_, &errors, &status)) return 0;
  return static_cast<std::int32_t>(status.cbInQue);
}

std::int32_t Win32SerialChannel::Read(std::uint8_t* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  DWORD read = 0;
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &read, nullptr)) return 0;
  return static_cast<std::int32_t>(read);
}

std::int32_t Win32SerialChannel::Write(const std::uint8_t* bytes, std::int32_t count) {
  if (count <= 0) return 0;
  DWORD written = 0;
  if (!WriteFile(handle_, bytes, static_cast<DWORD>(count), &written, nullptr)) return 0;
  return static_cast<std::int32_t>(written);
}

}  // namespace cfg
