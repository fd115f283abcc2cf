#include "sensorctl/cli/LineOutput.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#define LINE_OUTPUT_WRITE(fd, data, size) ::_write(fd, data, static_cast<unsigned>(size))
#define LINE_OUTPUT_CLOSE ::_close
#define LINE_OUTPUT_OPEN ::_open
#define LINE_OUTPUT_READ(fd, data, size) ::_read(fd, data, static_cast<unsigned>(size))
#define LINE_OUTPUT_LSEEK ::_lseeki64
#define LINE_OUTPUT_FSTAT ::_fstat64
using FileInfo = struct _stat64;
constexpr int AppendFlags = _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY;
constexpr int ReadFlags = _O_RDONLY | _O_BINARY;
constexpr int NewFileMode = _S_IREAD | _S_IWRITE;
#else
#include <unistd.h>
#define LINE_OUTPUT_WRITE ::write
#define LINE_OUTPUT_CLOSE ::close
#define LINE_OUTPUT_OPEN ::open
#define LINE_OUTPUT_READ ::read
#define LINE_OUTPUT_LSEEK ::lseek
#define LINE_OUTPUT_FSTAT ::fstat
using FileInfo = struct stat;
constexpr int AppendFlags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
constexpr int ReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
constexpr int NewFileMode = 0666;  // less the umask, as every program's files
#endif

namespace cfg::cli {

namespace {

// The size of a regular file, or -1 for anything else (a pipe, a terminal,
// a device), where nothing written can be taken back.
long long RegularFileSize(int fd) {
  FileInfo info {};
  if (LINE_OUTPUT_FSTAT(fd, &info) != 0 || (info.st_mode & S_IFMT) != S_IFREG) return -1;
  return static_cast<long long>(info.st_size);
}

// Whether the file's last byte ends a line: read through a descriptor of its
// own, since the one sensorctl appends with may not read.
bool EndsMidLine(const std::string& path, long long size) {
  if (size <= 0) return false;
  const int fd = LINE_OUTPUT_OPEN(path.c_str(), ReadFlags);
  if (fd < 0) return false;
  char last = '\n';
  const bool read = LINE_OUTPUT_LSEEK(fd, size - 1, SEEK_SET) == size - 1 && LINE_OUTPUT_READ(fd, &last, 1) == 1;
  LINE_OUTPUT_CLOSE(fd);
  return read && last != '\n';
}

}  // namespace

LineOutput::LineOutput(int fd, std::string name, bool ownsFd)
    : fd_(fd), name_(std::move(name)), ownsFd_(ownsFd), regularFile_(RegularFileSize(fd) >= 0) {}

LineOutput::~LineOutput() {
  if (ownsFd_) LINE_OUTPUT_CLOSE(fd_);
}

bool LineOutput::WriteAll(const std::string& bytes, long long& written) {
  written = 0;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const auto n = LINE_OUTPUT_WRITE(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = name_ + ": cannot be written: " + (n < 0 ? std::strerror(errno) : "nothing was taken");
      return false;
    }
    written += n;
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool LineOutput::Write(const std::string& line) {
  if (Failed()) return false;
  const std::string bytes = (startsMidLine_ ? "\n" : "") + line + "\n";
  // Only a regular file's size is needed (and asked for), to take a part back.
  const long long sizeBefore = regularFile_ ? RegularFileSize(fd_) : -1;
  long long written = 0;
  if (WriteAll(bytes, written)) {
    startsMidLine_ = false;
    return true;
  }
  // Part of the line in a file: taken back, unless someone else appended
  // meanwhile (then the next run starts on a new line).
  if (written > 0 && sizeBefore >= 0) {
#ifndef _WIN32
    if (RegularFileSize(fd_) == sizeBefore + written && ::ftruncate(fd_, sizeBefore) == 0) return false;
#endif
    failure_ += " (a part of the line was written)";
  }
  return false;
}

std::unique_ptr<LineOutput> LineOutput::AppendTo(const std::string& path, std::string& error) {
  const int fd = LINE_OUTPUT_OPEN(path.c_str(), AppendFlags, NewFileMode);
  if (fd < 0) {
    error = path + ": cannot be written: " + std::strerror(errno);
    return nullptr;
  }
  auto output = std::make_unique<LineOutput>(fd, path, true);
  const long long size = RegularFileSize(fd);
  output->startedEmpty_ = size <= 0;
  output->startsMidLine_ = EndsMidLine(path, size);
  return output;
}

void KeepStandardDescriptorsTaken() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", O_RDONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
#endif
}

}  // namespace cfg::cli
