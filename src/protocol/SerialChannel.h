#pragma once

#include <cstdint>

namespace cfg {

// One open serial port of the platform. Destroying it closes the port.
class SerialChannel {
 public:
  virtual ~SerialChannel() = default;
  // Received bytes waiting right now; never waits. What it reports must be
  // readable at once, because a read waits until its whole count has arrived.
  virtual std::int32_t AvailableInput() = 0;
  // Reads exactly count bytes; returns the count read, 0 on failure.
  virtual std::int32_t Read(std::uint8_t* buffer, std::int32_t count) = 0;
  // Writes in one operation; returns the count the driver accepted, 0 on failure.
  virtual std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) = 0;
};

enum class InputWait {
  Input,  // bytes are waiting
  Quiet,  // none came in the time given
  Gone,   // the device went away; nothing more will come
};

// A port that can also be waited on, as serial libraries offer it: a reader
// that takes answers as they arrive instead of looking at fixed moments.
class WaitableChannel : public SerialChannel {
 public:
  // Returns as soon as input is waiting, or after milliseconds without any.
  virtual InputWait WaitForInput(int milliseconds) = 0;
};

}  // namespace cfg
