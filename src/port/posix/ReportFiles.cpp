// Report files on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "port/ReportFiles.h"

namespace cfg {

namespace {

std::string Cause(const std::string& path, const std::string& what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, const std::string& contents, std::string& error) {
  error.clear();
  // Beside the file, so that the rename stays on one file system.
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return error = Cause(temporary, "cannot be written"), false;
  const bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
  if (!written) error = Cause(temporary, "cannot be written");
  if (::close(fd) != 0 && written) error = Cause(temporary, "cannot be written");
  if (!error.empty()) {
    ::unlink(temporary.c_str());
    return false;
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = Cause(path, "cannot be replaced");
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool CanReplaceWholeFile(const std::string& path, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return error = path + ": is a folder", false;
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return error = Cause(path, "cannot be written"), false;
  ::close(fd);
  ::unlink(temporary.c_str());
  return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

}  // namespace cfg
