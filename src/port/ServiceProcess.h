#pragma once

#include <functional>
#include <memory>

namespace cfg {

// This process as a service of the system's service control manager, from
// its start to its exit code: what the manager shows (starting, running,
// stopping, stopped with a code) and how it asks for a stop. Where a manager
// started the process, what the program writes to standard error becomes
// the system's log of services (the journal's counterpart). systemd is no
// such manager here: the tool tells it through its notification socket.
class ServiceProcess {
 public:
  virtual ~ServiceProcess() = default;
  // The settings are checked and the job runs: "running" from now on.
  virtual void Running() = 0;
  // The job ends (a stop was asked, or it failed): "stopping".
  virtual void Stopping() = 0;
  // The last word, once: the program's exit code. restartWanted: a failure
  // that a new start may mend (a broker that was down), which the manager's
  // recovery restarts as it does a crash; otherwise the manager shows the
  // code and the service stays stopped (a bad configuration is not mended
  // by a restart loop).
  virtual void Stopped(int exitCode, bool restartWanted) = 0;
};

// The connection to the manager that started this process, or null when
// none did (a console, a script, systemd). onStop runs on the manager's
// thread when it asks for a stop (stop, shutdown).
std::unique_ptr<ServiceProcess> ConnectServiceProcess(std::function<void()> onStop);

}  // namespace cfg
