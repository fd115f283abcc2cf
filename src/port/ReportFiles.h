#pragma once

#include <memory>
#include <string>

namespace cfg {

// A file that records are only ever appended to. Each record goes to the
// system in one write to a descriptor opened for appending, and is flushed
// to the disk, so a kill or a crash leaves whole records only, and two
// programs appending to the same file never interleave within a record.
class AppendOnlyFile {
 public:
  virtual ~AppendOnlyFile() = default;
  // The whole record in one write; false when it did not all go.
  virtual bool Append(const std::string& record) = 0;
  // The file held nothing when it was opened.
  virtual bool WasEmpty() const = 0;
};

// Each system has its own. Null when the file cannot be opened or made;
// error then names it and the cause.
std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error);

// The file's whole contents replaced at once: written to a temporary file
// beside it, flushed, then renamed over it, so a reader sees the old file or
// the new one, never a part. False with error set when that failed; the
// temporary file is then gone.
bool ReplaceWholeFile(const std::string& path, const std::string& contents, std::string& error);

// Whether ReplaceWholeFile could write path: its temporary file is made and
// removed again, and path is no folder. Told before a run, so that a report
// that cannot be written fails at once rather than after the work is done.
bool CanReplaceWholeFile(const std::string& path, std::string& error);

}  // namespace cfg
