#include "port/SmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "port/ErrorText.h"

namespace cfg {

SmallFileRead ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& bytes, std::string& cause) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return cause = ErrorText(errno), SmallFileRead::CannotRead;
  struct stat info {};
  SmallFileRead result = SmallFileRead::Read;
  if (::fstat(fd, &info) != 0) {
    cause = ErrorText(errno);
    result = SmallFileRead::CannotRead;
  } else if (!S_ISREG(info.st_mode)) {
    result = SmallFileRead::NotRegular;
  } else {
    std::vector<char> buffer(maxBytes + 1);
    for (;;) {
      const ssize_t n = ::read(fd, buffer.data(), buffer.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        cause = ErrorText(errno);
        result = SmallFileRead::CannotRead;
        break;
      }
      bytes.append(buffer.data(), static_cast<std::size_t>(n));
      if (n == 0 || bytes.size() > maxBytes) break;
    }
    if (result == SmallFileRead::Read && bytes.size() > maxBytes) result = SmallFileRead::TooLarge;
  }
  ::close(fd);
  return result;
}

std::string FirstLineOf(const std::string& path, std::size_t maxBytes) {
  std::string bytes, cause;
  // A file longer than that keeps what was read of it.
  const SmallFileRead read = ReadSmallFile(path, maxBytes, bytes, cause);
  if (read != SmallFileRead::Read && read != SmallFileRead::TooLarge) return {};
  bytes.resize(std::min(bytes.size(), maxBytes));
  const std::size_t end = bytes.find('\n');
  if (end == std::string::npos) return read == SmallFileRead::Read ? bytes : std::string();
  bytes.resize(end > 0 && bytes[end - 1] == '\r' ? end - 1 : end);
  return bytes;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace cfg
