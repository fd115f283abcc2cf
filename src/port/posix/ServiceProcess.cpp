#include "port/ServiceProcess.h"

// No service control manager of that kind here: systemd hears from the
// tool through its notification socket instead.
namespace cfg {

std::unique_ptr<ServiceProcess> ConnectServiceProcess(std::function<void()>) { return nullptr; }

}  // namespace cfg
