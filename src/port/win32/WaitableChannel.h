#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "protocol/SerialChannel.h"
#include "port/win32/OverlappedPort.h"

namespace cfg {

// sensorctl's COM port on Windows: waits sleep in the driver until input
// comes, the device goes or the time is up, instead of looking at the queue
// again and again.
//
// A wait first looks at the queue (bytes already waiting return at once),
// then waits on the port's events (WaitCommEvent). A driver whose event wait
// does not work (it fails, or ends with none of the events asked for: Wine's
// on a pty, which needs modem lines a pty does not have) is waited on for
// the rest of the channel's life with a one-byte overlapped read, which ends
// as soon as a byte arrives; that byte is kept and read first.
class Win32WaitableChannel : public WaitableChannel {
 public:
  enum class WaitMethod {
    PortEvents,  // WaitCommEvent
    FirstByte,   // a one-byte read
  };

  explicit Win32WaitableChannel(std::unique_ptr<Win32OverlappedPort> port);

  std::int32_t AvailableInput() override;
  // At most what is waiting, so it never waits: count when the caller asked
  // for what AvailableInput reported.
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override;
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override;
  InputWait WaitForInput(int milliseconds) override;

  // How it waits now.
  WaitMethod Method() const { return method_; }
  // For inspection of the port's state (GetCommState and friends).
  HANDLE Handle() const { return port_->Handle(); }

 private:
  // What the queue says right now: Input, Gone, or Quiet for nothing waiting.
  InputWait LookAtQueue();
  // One wait of either method, at most `milliseconds`; Quiet when it timed
  // out, or ended with nothing to read (wait again while time is left).
  InputWait WaitForPortEvent(int milliseconds);
  InputWait WaitForFirstByte(int milliseconds);

  std::unique_ptr<Win32OverlappedPort> port_;
  WaitMethod method_;
  std::optional<std::uint8_t> held_;  // brought by a one-byte read wait, not yet read
};

}  // namespace cfg
