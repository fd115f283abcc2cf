#pragma once

#include <string>

namespace cfg {

// The same text for every name of one device and a different one for
// another device, so that two names of one port (a link to it, a path
// through "..", /dev/pts/N beside its link; COM3 beside \\.\COM3) are known
// for one port before anything is sent. Empty when the name leads to no
// device: opening it tells why. Each system has its own.
std::string DeviceIdentity(const std::string& port);

}  // namespace cfg
