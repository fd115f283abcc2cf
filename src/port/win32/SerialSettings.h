#pragma once

#include <windows.h>

#include <string>

#include "protocol/LinkSettings.h"

namespace cfg {

// The pure pieces of opening a port, kept apart so that tests can check them
// without a device.

// "\\.\" and the first 59 characters of the name. Windows opens COM10 and
// higher only through this prefix; every name takes it so all ports open alike.
std::string SerialDevicePath(const std::string& name);

// Puts the link's line settings into a DCB the driver reported: the line's
// format, and no flow control of any kind (RTS/CTS, DSR, XON/XOFF), no null
// stripping, error replacement or abort on error. DTR, the XON/XOFF limits
// and the special characters stay as the driver had them.
void ApplyLinkSettings(DCB& dcb, const LinkSettings& settings);

// Reads wait for their whole count (callers ask only for what is waiting);
// a write of n bytes gives up after 100 * n + 10 ms.
COMMTIMEOUTS LinkTimeouts();

}  // namespace cfg
