// The one writer of a file on POSIX systems: flock() on the whole file.
#include "port/WriterLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cfg {

namespace {

constexpr int NewFileMode = 0666;  // less the umask, as SQLite makes its files

class FlockedFile : public WriterLock {
 public:
  explicit FlockedFile(int fd) : fd_(fd) {}
  // The history closes its database before it drops the lock: closing a
  // descriptor of the file drops the process's fcntl() locks on it too.
  ~FlockedFile() override { ::close(fd_); }

 private:
  int fd_;
};

int OpenRegular(const std::string& path, int flags, std::string& cause) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, NewFileMode);
  if (fd < 0) {
    cause = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    cause = "not a regular file";
    errno = EINVAL;
    return -2;
  }
  return fd;
}

}  // namespace

WriterLockResult LockForWriting(const std::string& path, std::unique_ptr<WriterLock>& lock, std::string& cause) {
  const int fd = OpenRegular(path, O_RDWR | O_CREAT, cause);
  if (fd < 0) return WriterLockResult::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return WriterLockResult::HeldElsewhere;
    cause = std::strerror(error);
    return WriterLockResult::Failed;
  }
  lock = std::make_unique<FlockedFile>(fd);
  return WriterLockResult::Locked;
}

FileHeadRead ReadFileHead(const std::string& path, std::size_t count, std::string& bytes, std::string& cause) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return FileHeadRead::Missing;
  const int fd = OpenRegular(path, O_RDONLY, cause);
  if (fd == -2) return FileHeadRead::NotRegular;
  if (fd < 0) return FileHeadRead::CannotRead;
  bytes.assign(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, &bytes[got], count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      cause = std::strerror(errno);
      ::close(fd);
      return FileHeadRead::CannotRead;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(got);
  return FileHeadRead::Read;
}

}  // namespace cfg
