#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/LinkSettings.h"
#include "core/SerialPorts.h"
#include "win32/Win32SerialChannel.h"

namespace cfg {

// Opens "\\.\NAME" for exclusive use and configures it for the link.
class Win32SerialPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialChannel> Open(const std::string& name,
                                      const LinkSettings& settings) override;
};

}  // namespace cfg
