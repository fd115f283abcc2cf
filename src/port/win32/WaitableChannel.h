#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "protocol/SerialChannel.h"
#include "port/win32/SerialChannel.h"

namespace cfg {

// A COM port that sensorctl can wait on. The port stays synchronous with
// the window's time-outs (reads wait for their whole count), so waiting
// looks at the driver's input queue every millisecond; that is also how a
// device that went away shows: ClearCommError fails.
class Win32WaitableChannel : public WaitableChannel {
 public:
  explicit Win32WaitableChannel(std::unique_ptr<Win32SerialChannel> port)
      : port_(std::move(port)) {}

  std::int32_t AvailableInput() override { return port_->AvailableInput(); }
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override {
    return port_->Read(buffer, count);
  }
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
    return port_->Write(bytes, count);
  }
  InputWait WaitForInput(int milliseconds) override;

 private:
  std::unique_ptr<Win32SerialChannel> port_;
};

}  // namespace cfg
