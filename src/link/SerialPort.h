#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/LinkSettings.h"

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

// Opens ports by name for exclusive use with the given settings.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Null when the port cannot be opened or configured; nothing stays open then.
  virtual std::unique_ptr<SerialChannel> Open(const std::string& name,
                                              const LinkSettings& settings) = 0;
};

}  // namespace cfg
