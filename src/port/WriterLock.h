#pragma once

#include <memory>
#include <string>

namespace cfg {

// One writer a file: a lock that one process at a time holds on a file
// while it writes it, dropped when the owner goes or the process ends
// (killed too). It leaves the file's contents and its readers alone: on
// POSIX flock() on the whole file, which SQLite's own fcntl() locks do not
// meet; on Windows LockFileEx on a byte range far beyond any file's end,
// away from the ranges SQLite locks.
class WriterLock {
 public:
  virtual ~WriterLock() = default;
};

enum class WriterLockResult { Locked, HeldElsewhere, Failed };

// Locks path for writing, making it (empty) when missing; anything but a
// regular file is refused without waiting. Failed puts the cause in `cause`
// ("not a regular file", the system's words).
WriterLockResult LockForWriting(const std::string& path, std::unique_ptr<WriterLock>& lock, std::string& cause);

enum class FileHeadRead { Read, Missing, NotRegular, CannotRead };

// Up to `count` first bytes of a regular file, without waiting on a FIFO or a device.
FileHeadRead ReadFileHead(const std::string& path, std::size_t count, std::string& bytes, std::string& cause);

}  // namespace cfg
