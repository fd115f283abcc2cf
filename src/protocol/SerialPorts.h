#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/LinkSettings.h"
#include "protocol/SerialChannel.h"

namespace cfg {

// Opens ports by name for exclusive use with the given settings.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;
  // Null when the port cannot be opened or configured; nothing stays open then.
  virtual std::unique_ptr<SerialChannel> Open(const std::string& name,
                                              const LinkSettings& settings) = 0;
};

}  // namespace cfg
