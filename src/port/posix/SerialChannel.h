#pragma once

#include <cstdint>

#include "protocol/SerialChannel.h"

namespace cfg {

// An open tty in raw mode: owns the descriptor (non-blocking, locked) and
// closes it when destroyed. Reads never block: callers ask only for what is
// waiting, and waits go through poll with a deadline.
class PosixSerialChannel : public WaitableChannel {
 public:
  explicit PosixSerialChannel(int fd) : fd_(fd) {}
  ~PosixSerialChannel() override;
  PosixSerialChannel(const PosixSerialChannel&) = delete;
  PosixSerialChannel& operator=(const PosixSerialChannel&) = delete;

  std::int32_t AvailableInput() override;
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override;
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override;
  InputWait WaitForInput(int milliseconds) override;

  int Descriptor() const { return fd_; }

  // Marks the tty exclusive (TIOCEXCL) and takes the mark back when
  // destroyed; a channel never takes back a mark it did not set.
  bool MarkExclusive();

 private:
  int fd_;
  bool marked_ = false;
};

}  // namespace cfg
