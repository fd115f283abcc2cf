#include "port/DeviceIdentity.h"

#include <algorithm>
#include <cctype>

namespace cfg {

std::string DeviceIdentity(const std::string& port) {
  // A COM port is one name in one namespace: "\\.\" before it and the case
  // of its letters change nothing (OpenPort opens it so).
  const std::string prefix = "\\\\.\\";
  std::string name = port.compare(0, prefix.size(), prefix) == 0 ? port.substr(prefix.size()) : port;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return name;
}

}  // namespace cfg
