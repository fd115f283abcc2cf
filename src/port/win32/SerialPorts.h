#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/LinkSettings.h"
#include "protocol/SerialPorts.h"
#include "port/win32/SerialChannel.h"

namespace cfg {

// Opens "\\.\NAME" for exclusive use and configures it for the link.
class Win32SerialPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialChannel> Open(const std::string& name,
                                      const LinkSettings& settings) override;
};

}  // namespace cfg
