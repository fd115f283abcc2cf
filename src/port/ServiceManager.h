#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace cfg {

class ServiceProcess;

// The service manager that started this process, as far as the monitor
// talks to it: state changes ("READY=1", "STATUS=...", "WATCHDOG=1", one or
// more lines in one message) and the watchdog it keeps.
class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  virtual void Notify(const std::string& state) = 0;
  // The time without a "WATCHDOG=1" after which the manager restarts the
  // service; zero when it keeps no watchdog on this process.
  virtual std::chrono::microseconds WatchdogTimeout() const = 0;
};

// systemd's, when it waits for this process's notifications ($NOTIFY_SOCKET,
// native build); the service control manager's, when it started this
// process (startedBy, Windows); null otherwise.
std::unique_ptr<ServiceManager> ConnectServiceManager(cfg::ServiceProcess* startedBy);

}  // namespace cfg
