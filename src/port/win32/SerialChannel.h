#pragma once

#include <windows.h>

#include <cstdint>

#include "protocol/SerialChannel.h"

namespace cfg {

// An open COM port: owns the handle and closes it when destroyed. All I/O is
// synchronous, as the port was opened without FILE_FLAG_OVERLAPPED.
class Win32SerialChannel : public SerialChannel {
 public:
  explicit Win32SerialChannel(HANDLE handle) : handle_(handle) {}
  ~Win32SerialChannel() override;
  Win32SerialChannel(const Win32SerialChannel&) = delete;
  Win32SerialChannel& operator=(const Win32SerialChannel&) = delete;

  std::int32_t AvailableInput() override;
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override;
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override;

  // For inspection of the port's state (GetCommState and friends).
  HANDLE Handle() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace cfg
