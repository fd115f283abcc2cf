// libsystemd, loaded when the monitor first tells a service manager
// something (only with $NOTIFY_SOCKET set), not when sensorctl starts
// (port/OnDemandLibrary.h): with its compression and crypto libraries
// it costs about a millisecond at every start of every command.
#include <systemd/sd-daemon.h>

#include <cerrno>

#include "port/OnDemandLibrary.h"

namespace {

void* Library() {
  static void* const library = cfg::LoadOnDemand("libsystemd.so.0", "systemd");
  return library;
}

}  // namespace

// Without the library nothing is sent and no watchdog is asked for, as
// libsystemd itself does where there is no service manager.
#define FORWARD(name, fallback, ...) SENSORCTL_FORWARD(Library(), name, fallback, __VA_ARGS__)

extern "C" {

int sd_notify(int unset_environment, const char* state) {
  FORWARD(sd_notify, -ENOSYS, unset_environment, state);
}

int sd_watchdog_enabled(int unset_environment, uint64_t* usec) {
  FORWARD(sd_watchdog_enabled, 0, unset_environment, usec);
}

}  // extern "C"
