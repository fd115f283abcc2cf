#pragma once

namespace cfg {

// A write to a pipe whose reader has gone (`sensorctl monitor | head -c10`)
// fails with its cause, which sensorctl tells and ends on with exit code 8,
// instead of ending the process by a signal that says nothing. Each system
// has its own; called once at start, before any thread.
void FailWritesToABrokenPipe();

}  // namespace cfg
