#include "sensorctl/StopSignal.h"

#include <csignal>

namespace cfg::cli {

namespace {
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) { stopRequested = 1; }
}  // namespace

void CatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnStopSignal);
#endif
}

bool StopRequested() { return stopRequested != 0; }

}  // namespace cfg::cli
