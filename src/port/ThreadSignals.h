#pragma once

#include <memory>

namespace cfg {

// A thread that writes to network sockets: a peer that goes away in the
// middle of a write must not end the process. POSIX raises SIGPIPE there
// (OpenSSL writes without MSG_NOSIGNAL), so the thread blocks it; Windows
// has no such signal.
void IgnoreBrokenPipesOnThisThread();

// While one lives, threads that this thread starts take none of the stop
// signals (they go to the thread that waits for them); the old mask comes
// back at its end. Windows delivers a console's stop as an event of its own
// thread, so there it holds nothing.
class StopSignalsKeptFromNewThreads {
 public:
  StopSignalsKeptFromNewThreads();
  ~StopSignalsKeptFromNewThreads();
  StopSignalsKeptFromNewThreads(const StopSignalsKeptFromNewThreads&) = delete;
  StopSignalsKeptFromNewThreads& operator=(const StopSignalsKeptFromNewThreads&) = delete;

 private:
  struct Saved;  // the mask before, where the system has one
  std::unique_ptr<Saved> saved_;
};

}  // namespace cfg
