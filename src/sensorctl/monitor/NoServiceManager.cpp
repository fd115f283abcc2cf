#include "sensorctl/monitor/ServiceManager.h"

// Windows has no systemd: the monitor runs there as a console program only.
namespace cfg::cli {

std::unique_ptr<ServiceManager> ConnectServiceManager() { return nullptr; }

}  // namespace cfg::cli
