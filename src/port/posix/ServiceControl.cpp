#include "port/ServiceControl.h"

#include <unistd.h>

#include <climits>

// Services here are systemd's units, which the Debian package installs
// (sensorctl-monitor@.service): nothing to register from the program.
namespace cfg {

std::unique_ptr<ServiceControl> OpenServiceControl(ServiceError& error) {
  error = {ServiceProblem::NotOnThisSystem,
           "services are registered by sensorctl on Windows only; here the monitor runs as the systemd unit "
           "sensorctl-monitor@NAME, which reads /etc/sensorctl/NAME.conf: "
           "systemctl enable --now sensorctl-monitor@NAME (see the README)"};
  return nullptr;
}

std::string ThisProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

bool MakeServiceConfigFolder(std::string& folder, std::string& error) {
  folder = "/etc/sensorctl/";  // the package's, made at its installation
  error = folder + ": made by the Debian package, not by sensorctl";
  return false;
}

}  // namespace cfg
