#include "port/ThreadSignals.h"

// Windows raises nothing for a broken connection (the write fails with
// WSAECONNRESET), and Ctrl+C or a service stop reaches the process as an
// event of its own thread: no thread has anything to hold back.
namespace cfg {

void IgnoreBrokenPipesOnThisThread() {}

struct StopSignalsKeptFromNewThreads::Saved {};

StopSignalsKeptFromNewThreads::StopSignalsKeptFromNewThreads() = default;

StopSignalsKeptFromNewThreads::~StopSignalsKeptFromNewThreads() = default;

}  // namespace cfg
