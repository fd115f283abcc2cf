// A stop asked by a signal on Linux and other POSIX systems.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "port/StopSignal.h"

namespace cfg {

namespace {
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t reopenRequested = 0;

// A byte written here by the handler ends a wait at once (a write is
// async-signal-safe, a condition variable is not).
int stopPipe[2] = {-1, -1};

extern "C" void OnStopSignal(int) {
  stopRequested = 1;
  if (stopPipe[1] >= 0) {
    const ssize_t ignored = ::write(stopPipe[1], "x", 1);  // full: a waiter is woken already
    (void)ignored;
  }
}
extern "C" void OnReopenSignal(int) { reopenRequested = 1; }
}  // namespace

void CatchReopenSignal() { std::signal(SIGHUP, OnReopenSignal); }

bool TakeReopenRequest() {
  if (reopenRequested == 0) return false;
  reopenRequested = 0;
  return true;
}

void CatchStopSignals() {
  if (stopPipe[0] < 0 && ::pipe(stopPipe) == 0) {
    for (int fd : stopPipe) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    for (int fd : stopPipe) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  CatchReopenSignal();
}

void RequestStop() { OnStopSignal(0); }

bool StopRequested() { return stopRequested != 0; }

bool WaitForStop(int milliseconds, int alsoReadable) {
  if (!StopRequested()) {
    // The byte stays in the pipe: every later wait ends at once as well.
    pollfd ends[2] = {{stopPipe[0], POLLIN, 0}, {alsoReadable, POLLIN, 0}};  // negative: not looked at
    ::poll(ends, 2, milliseconds);
  }
  return StopRequested();
}

}  // namespace cfg
