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

class PosixAppendOnlyFile : public AppendOnlyFile {
 public:
  PosixAppendOnlyFile(int fd, bool wasEmpty) : fd_(fd), wasEmpty_(wasEmpty) {}
  ~PosixAppendOnlyFile() override { ::close(fd_); }

  bool Append(const std::string& record) override {
    // One write(2) for the whole record: with O_APPEND it lands at the end
    // as one piece. A short write (a full disk) is not finished later,
    // since a second write could land after another program's record.
    ssize_t n;
    do {
      n = ::write(fd_, record.data(), record.size());
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(record.size()) && ::fsync(fd_) == 0;
  }
  bool WasEmpty() const override { return wasEmpty_; }

 private:
  int fd_;
  bool wasEmpty_;
};

}  // namespace

std::unique_ptr<AppendOnlyFile> OpenAppendOnly(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Cause(path, "cannot be written");
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = path + ": not a regular file";
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixAppendOnlyFile>(fd, info.st_size == 0);
}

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

}  // namespace cfg
