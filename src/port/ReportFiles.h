#pragma once

#include <string>

namespace cfg {

// The file's whole contents replaced at once: written to a temporary file
// beside it, flushed, then renamed over it, so a reader sees the old file or
// the new one, never a part. False with error set when that failed; the
// temporary file is then gone.
bool ReplaceWholeFile(const std::string& path, const std::string& contents, std::string& error);

// Whether ReplaceWholeFile could write path: its temporary file is made and
// removed again, and path is no folder. Told before a run, so that a report
// that cannot be written fails at once rather than after the work is done.
bool CanReplaceWholeFile(const std::string& path, std::string& error);

// Removes the file at path; false when it could not be removed.
bool RemoveFile(const std::string& path);

}  // namespace cfg
