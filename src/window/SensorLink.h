#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/LinkSettings.h"
#include "protocol/SerialPorts.h"

namespace cfg {

// The one serial connection to the module: at most one port held, no name kept.
class SensorLink {
 public:
  explicit SensorLink(SerialPorts& ports) : ports_(ports) {}

  // The new port is opened and configured in full before the old one is
  // closed; a failed open leaves the link as it was.
  bool Open(const std::string& name, const LinkSettings& settings);
  void Close() { port_.reset(); }
  bool IsOpen() const { return port_ != nullptr; }
  std::int32_t AvailableInput();
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count);
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count);

 private:
  SerialPorts& ports_;
  std::unique_ptr<SerialChannel> port_;
};

}  // namespace cfg
