#include "port/DeviceIdentity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace cfg {

std::string DeviceIdentity(const std::string& port) {
  struct stat info {};
  // stat follows every link and "..": what is left is the device itself.
  if (::stat(port.c_str(), &info) != 0) return {};
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
    return "device " + std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev));
  return "file " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

}  // namespace cfg
