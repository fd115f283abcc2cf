// A stop asked by Ctrl+C or Ctrl+Break on Windows.
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

#include "port/StopSignal.h"

namespace cfg {

namespace {
volatile std::sig_atomic_t stopRequested = 0;

// Windows runs the handler on a thread of its own: it may take a lock.
std::mutex stopMutex;
std::condition_variable stopChanged;

extern "C" void OnStopSignal(int) {
  stopRequested = 1;
  std::lock_guard<std::mutex> lock(stopMutex);
  stopChanged.notify_all();
}
}  // namespace

void CatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

// Windows has no SIGHUP: nothing asks for a reopen.
void CatchReopenSignal() {}

bool TakeReopenRequest() { return false; }

void RequestStop() { OnStopSignal(0); }

bool StopRequested() { return stopRequested != 0; }

bool WaitForStop(int milliseconds, int /*alsoReadable: no descriptors to wait on here*/) {
  std::unique_lock<std::mutex> lock(stopMutex);
  stopChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return StopRequested(); });
  return StopRequested();
}

}  // namespace cfg
