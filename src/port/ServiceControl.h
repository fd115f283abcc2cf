#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace cfg {

// A service as the system's service control manager registers it.
struct ServiceDefinition {
  std::string name;         // the key name, e.g. "sensorctl-gateway"
  std::string displayName;  // what the list of services shows
  std::string description;
  std::string commandLine;  // the program and its arguments, quoted for the system
  // After a crash the manager starts it again this long after.
  std::chrono::seconds restartDelay{5};
};

enum class ServiceProblem { None, AlreadyThere, NotThere, NeedsAdministrator, NotOnThisSystem, Failed };

struct ServiceError {
  ServiceProblem problem = ServiceProblem::None;
  std::string message;  // what went wrong, for a person; empty with None
};

// The service control manager, opened with the rights to add and remove
// services. Every change is whole or not at all: a service whose settings
// could not all be made is removed again.
class ServiceControl {
 public:
  virtual ~ServiceControl() = default;
  virtual bool Exists(const std::string& name) = 0;
  // The names of the services that begin with this prefix.
  virtual std::vector<std::string> Named(const std::string& prefix) = 0;
  // Registered for automatic start, with a restart after a crash, and the
  // log source its notices go to.
  virtual ServiceError Install(const ServiceDefinition& service) = 0;
  // Stopped first (waiting for it up to stopWait), then removed.
  virtual ServiceError Uninstall(const std::string& name, std::chrono::seconds stopWait) = 0;
};

// Null with error set when this user may not change services (no
// administrator rights), or where this system has no such manager.
std::unique_ptr<ServiceControl> OpenServiceControl(ServiceError& error);

// This program's own path, as the service runs it.
std::string ThisProgramPath();

// The folder for the services' configurations (%ProgramData%\sensorctl\ on
// Windows: with the separator at its end), made when missing, so that only
// administrators and the system may read or change what is in it (a
// password file is kept there). False with error set when it could not be made.
bool MakeServiceConfigFolder(std::string& folder, std::string& error);

}  // namespace cfg
