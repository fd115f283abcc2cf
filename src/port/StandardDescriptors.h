#pragma once

namespace cfg {

// Keeps the standard descriptors 0, 1 and 2 taken: one that was closed when
// the program started is opened on the null device, read-only, so that no
// port or file opened later takes its number (the readings would go to the
// module) and a write to it still fails. Nothing to do where the system
// keeps them apart (Windows).
void KeepStandardDescriptorsTaken();

}  // namespace cfg
