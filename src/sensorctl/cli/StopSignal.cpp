#include "sensorctl/cli/StopSignal.h"

#include <csignal>

#ifdef _WIN32
#include <chrono>
#include <condition_variable>
#include <mutex>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace cfg::cli {

namespace {
volatile std::sig_atomic_t stopRequested = 0;

#ifdef _WIN32
// Windows runs the handler on a thread of its own: it may take a lock.
std::mutex stopMutex;
std::condition_variable stopChanged;

void WakeWaiters() {
  std::lock_guard<std::mutex> lock(stopMutex);
  stopChanged.notify_all();
}
#else
// A byte written here by the handler ends a wait at once (a write is
// async-signal-safe, a condition variable is not).
int stopPipe[2] = {-1, -1};

void WakeWaiters() {
  if (stopPipe[1] >= 0) {
    const ssize_t ignored = ::write(stopPipe[1], "x", 1);  // full: a waiter is woken already
    (void)ignored;
  }
}
#endif

extern "C" void OnStopSignal(int) {
  stopRequested = 1;
  WakeWaiters();
}
}  // namespace

void CatchStopSignals() {
#ifndef _WIN32
  if (stopPipe[0] < 0 && ::pipe(stopPipe) == 0) {
    for (int fd : stopPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : stopPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
#endif
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnStopSignal);
#endif
}

void RequestStop() { OnStopSignal(0); }

bool StopRequested() { return stopRequested != 0; }

bool WaitForStop(int milliseconds, [[maybe_unused]] int alsoReadable) {
#ifdef _WIN32
  std::unique_lock<std::mutex> lock(stopMutex);
  stopChanged.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return StopRequested(); });
#else
  if (!StopRequested()) {
    // The byte stays in the pipe: every later wait ends at once as well.
    pollfd ends[2] = {{stopPipe[0], POLLIN, 0}, {alsoReadable, POLLIN, 0}};  // negative: not looked at
    ::poll(ends, 2, milliseconds);
  }
#endif
  return StopRequested();
}

}  // namespace cfg::cli
