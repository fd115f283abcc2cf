// Appended files on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "port/FileDescriptors.h"
#include "port/RecordAppender.h"

namespace cfg {

namespace {

constexpr int NewFileMode = 0666;  // less the umask, as every program's files
constexpr const char* NotRegular = "not a regular file: records are kept in a file, not a pipe or a device";

bool IsRegular(const struct stat& info) { return S_ISREG(info.st_mode); }

}  // namespace

bool OpenToAppend(const std::string& path, bool regularOnly, OpenedFile& file, std::string& cause) {
  struct stat info {};
  if (regularOnly && ::stat(path.c_str(), &info) == 0 && !IsRegular(info))
    return cause = NotRegular, false;
  // O_NONBLOCK: a FIFO is never waited on in the open (ENXIO without a
  // reader), nor a device for its carrier; writes block again below.
  const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK;
  // Made here (O_EXCL) or there before: only a file this run made is ever removed.
  int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, NewFileMode);
  file.created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = ::open(path.c_str(), flags);
  if (fd < 0 && errno == ENOENT) fd = ::open(path.c_str(), flags | O_CREAT, NewFileMode);  // a dangling link
  if (fd < 0 && errno == ENXIO && ::stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode))
    return file.noReader = true, cause = "a FIFO that no one reads", false;
  if (fd < 0) return cause = std::string("cannot be written: ") + std::strerror(errno), false;
  if (regularOnly && (::fstat(fd, &info) != 0 || !IsRegular(info))) {
    ::close(fd);
    return cause = NotRegular, false;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  file.fd = fd;
  return true;
}

long long RegularFileSize(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !IsRegular(info)) return -1;
  return static_cast<long long>(info.st_size);
}

long long WriteSome(int fd, const char* data, std::size_t size, std::string& cause) {
  for (;;) {
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    cause = std::strerror(errno);
    return -1;
  }
}

bool TruncateTo(int fd, long long size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool FlushToDisk(int fd, std::string& cause) {
  if (::fsync(fd) == 0) return true;
  cause = std::strerror(errno);
  return false;
}

// Read through a descriptor of its own, since the one appended with may not read.
bool EndsMidLine(const std::string& path, long long size) {
  if (size <= 0) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char last = '\n';
  const bool read = ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1;
  ::close(fd);
  return read && last != '\n';
}

void CloseFile(int fd, const std::string& path, bool removeIfEmpty) {
  struct stat held {}, named {};
  // Still the same empty file under that name: nobody else wrote to it or put another there.
  if (removeIfEmpty && ::fstat(fd, &held) == 0 && held.st_size == 0 && ::stat(path.c_str(), &named) == 0 &&
      named.st_dev == held.st_dev && named.st_ino == held.st_ino)
    ::unlink(path.c_str());
  ::close(fd);
}

}  // namespace cfg
