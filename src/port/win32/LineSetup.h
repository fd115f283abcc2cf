#pragma once

#include <windows.h>

#include "protocol/LinkSettings.h"

namespace cfg {

// Puts an open COM port on the link's line: the queue sizes it recommends
// and the line format with no flow control (ApplyLinkSettings), starting
// from what the driver reports so that the fields the link does not decide
// keep the driver's values. False when the handle is not a serial device or
// the driver refuses the settings (e.g. 115200 or two stop bits).
bool SetUpLine(HANDLE port, const LinkSettings& settings);

}  // namespace cfg
