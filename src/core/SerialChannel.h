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

}  // namespace cfg
