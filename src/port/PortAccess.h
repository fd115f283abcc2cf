#pragma once

#include <memory>
#include <string>
#include <vector>

#include "protocol/SerialChannel.h"

namespace cfg {

// Each system has its own: a device path or a COM port name, opened
// exclusively with the link's line settings.

// Null when it cannot be opened; error then names the port and the cause.
std::unique_ptr<WaitableChannel> OpenPort(const std::string& name, std::string& error);

// The ports that auto and "ports" try, in order. scanFolder, when given,
// replaces the system's serial devices with the entries of that folder.
std::vector<std::string> CandidatePorts(const std::string& scanFolder);

}  // namespace cfg
