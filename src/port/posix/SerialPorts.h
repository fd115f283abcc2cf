#pragma once

#include <memory>
#include <string>

#include "protocol/LinkSettings.h"
#include "protocol/SerialPorts.h"
#include "port/posix/SerialChannel.h"

namespace cfg {

// Opens a tty by its device path (/dev/ttyUSB0, /dev/ttyACM0, a pty) in raw
// mode with the link's line settings, for this program alone: an flock keeps
// out every other sensorctl (and programs that lock too), root included, and
// is gone with its holder however it ends; on a tty that is not a pty,
// TIOCEXCL also keeps out programs that do not lock (root excepted).
class PosixSerialPorts : public SerialPorts {
 public:
  std::unique_ptr<SerialChannel> Open(const std::string& name,
                                      const LinkSettings& settings) override;

  // As Open; on failure error names the device and says why.
  std::unique_ptr<PosixSerialChannel> OpenChannel(const std::string& path,
                                                  const LinkSettings& settings,
                                                  std::string& error);
};

}  // namespace cfg
