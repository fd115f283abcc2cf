#pragma once

#include <optional>
#include <string>

namespace cfg {

// The latency timer of the USB-serial adapter behind port, as Linux's
// usb-serial drivers that have one show it (ftdi_sio:
// SYSFS/bus/usb-serial/devices/ttyUSBn/latency_timer); port may be a link
// to the device, as /dev/serial/by-id/... is. None where there is no such
// file or it does not hold a number of milliseconds.
std::optional<int> AdapterLatencyMsIn(const std::string& sysfs, const std::string& port);

}  // namespace cfg
