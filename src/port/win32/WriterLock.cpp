// The one writer of a file on Windows: LockFileEx on a byte range that no
// file reaches and SQLite never locks (it locks from 0x40000000 up).
#include <windows.h>

#include "port/WriterLock.h"

namespace cfg {

namespace {

constexpr DWORD LockOffsetHigh = 0x7fff0000;  // 2^62 bytes and more in
constexpr DWORD LockLength = 1;

std::string Error(DWORD code) { return "error " + std::to_string(code); }

class LockedRange : public WriterLock {
 public:
  explicit LockedRange(HANDLE file) : file_(file) {}
  ~LockedRange() override {
    OVERLAPPED at{};
    at.OffsetHigh = LockOffsetHigh;
    UnlockFileEx(file_, 0, LockLength, 0, &at);
    CloseHandle(file_);
  }

 private:
  HANDLE file_;
};

HANDLE OpenShared(const std::string& path, DWORD access, DWORD disposition, std::string& cause, bool& notRegular) {
  notRegular = false;
  HANDLE file = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    cause = Error(GetLastError());
    return file;
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    cause = "not a regular file";
    notRegular = true;
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

WriterLockResult LockForWriting(const std::string& path, std::unique_ptr<WriterLock>& lock, std::string& cause) {
  bool notRegular = false;
  HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, cause, notRegular);
  if (file == INVALID_HANDLE_VALUE) return WriterLockResult::Failed;
  OVERLAPPED at{};
  at.OffsetHigh = LockOffsetHigh;
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, LockLength, 0, &at)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return WriterLockResult::HeldElsewhere;
    cause = Error(error);
    return WriterLockResult::Failed;
  }
  lock = std::make_unique<LockedRange>(file);
  return WriterLockResult::Locked;
}

FileHeadRead ReadFileHead(const std::string& path, std::size_t count, std::string& bytes, std::string& cause) {
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES &&
      (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND))
    return FileHeadRead::Missing;
  bool notRegular = false;
  HANDLE file = OpenShared(path, GENERIC_READ, OPEN_EXISTING, cause, notRegular);
  if (file == INVALID_HANDLE_VALUE) return notRegular ? FileHeadRead::NotRegular : FileHeadRead::CannotRead;
  bytes.assign(count, '\0');
  DWORD got = 0;
  const BOOL read = ReadFile(file, &bytes[0], static_cast<DWORD>(count), &got, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!read) {
    cause = Error(error);
    return FileHeadRead::CannotRead;
  }
  bytes.resize(got);
  return FileHeadRead::Read;
}

}  // namespace cfg
