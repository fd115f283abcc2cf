#include <systemd/sd-daemon.h>

#include <cstdint>
#include <cstdlib>

#include "port/ServiceManager.h"

// libsystemd's own client of the notification protocol: it knows the
// socket kinds ($NOTIFY_SOCKET may be abstract) and the watchdog's variables.
namespace cfg {
namespace {

class SystemdServiceManager : public ServiceManager {
 public:
  SystemdServiceManager() {
    std::uint64_t usec = 0;
    // Also checks $WATCHDOG_PID: a watchdog meant for another process is not ours.
    if (sd_watchdog_enabled(0, &usec) > 0) watchdog_ = std::chrono::microseconds(usec);
  }
  void Notify(const std::string& state) override { sd_notify(0, state.c_str()); }
  std::chrono::microseconds WatchdogTimeout() const override { return watchdog_; }

 private:
  std::chrono::microseconds watchdog_{0};
};

}  // namespace

std::unique_ptr<ServiceManager> ConnectServiceManager(cfg::ServiceProcess*) {
  const char* socket = std::getenv("NOTIFY_SOCKET");
  if (socket == nullptr || *socket == '\0') return nullptr;
  return std::make_unique<SystemdServiceManager>();
}

}  // namespace cfg
