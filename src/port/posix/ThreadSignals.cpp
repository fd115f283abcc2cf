#include "port/ThreadSignals.h"

#include <pthread.h>
#include <signal.h>

namespace cfg {

struct StopSignalsKeptFromNewThreads::Saved {
  sigset_t mask;
};

void IgnoreBrokenPipesOnThisThread() {
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

StopSignalsKeptFromNewThreads::StopSignalsKeptFromNewThreads() : saved_(std::make_unique<Saved>()) {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGHUP);
  sigaddset(&blocked, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &blocked, &saved_->mask);
}

StopSignalsKeptFromNewThreads::~StopSignalsKeptFromNewThreads() {
  pthread_sigmask(SIG_SETMASK, &saved_->mask, nullptr);
}

}  // namespace cfg
