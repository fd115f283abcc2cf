#include <algorithm>
#include <string_view>

#include "port/ServiceProcess.h"
#include "port/ServiceManager.h"

// The service control manager hears the notifier's states as its own:
// READY=1 is "running", STOPPING=1 "stopping". It keeps no watchdog, and
// has no status line to show (the Event Log has the notices).
namespace cfg {
namespace {

bool HasLine(std::string_view state, std::string_view line) {
  for (size_t start = 0; start <= state.size();) {
    const size_t end = std::min(state.find('\n', start), state.size());
    if (state.substr(start, end - start) == line) return true;
    start = end + 1;
  }
  return false;
}

class ScmServiceManager : public ServiceManager {
 public:
  explicit ScmServiceManager(ServiceProcess& process) : process_(process) {}
  void Notify(const std::string& state) override {
    if (HasLine(state, "READY=1")) process_.Running();
    if (HasLine(state, "STOPPING=1")) process_.Stopping();
  }
  std::chrono::microseconds WatchdogTimeout() const override { return std::chrono::microseconds(0); }

 private:
  ServiceProcess& process_;
};

}  // namespace

std::unique_ptr<ServiceManager> ConnectServiceManager(cfg::ServiceProcess* startedBy) {
  if (startedBy == nullptr) return nullptr;
  return std::make_unique<ScmServiceManager>(*startedBy);
}

}  // namespace cfg
