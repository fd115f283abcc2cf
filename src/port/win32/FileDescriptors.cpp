// Appended files on Windows, as C runtime descriptors (standard output is one).
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "port/FileDescriptors.h"
#include "port/RecordAppender.h"
#include "port/win32/TextEncoding.h"

namespace cfg {

namespace {

long long SizeIfRegular(int fd) {
  struct _stat64 info {};
  if (::_fstat64(fd, &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) return -1;
  return static_cast<long long>(info.st_size);
}

}  // namespace

bool OpenToAppend(const std::string& path, bool regularOnly, OpenedFile& file, std::string& cause) {
  // Append access alone: every write lands at the end, whole, in one call.
  HANDLE handle = CreateFileW(WideFromUtf8(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return cause = "cannot be written (error " + std::to_string(GetLastError()) + ")", false;
  const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
  if (regularOnly && GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return cause = "not a regular file: records are kept in a file, not a pipe or a device", false;
  }
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return cause = std::string("cannot be written: ") + std::strerror(errno), false;
  }
  file.fd = fd;
  file.created = created;
  return true;
}

long long RegularFileSize(int fd) { return SizeIfRegular(fd); }

long long WriteSome(int fd, const char* data, std::size_t size, std::string& cause) {
  const int n = ::_write(fd, data, static_cast<unsigned>(size));
  if (n < 0) cause = std::strerror(errno);
  return n;
}

// Append access cannot cut a file: a part written stays, and is told.
bool TruncateTo(int fd, long long size) { return ::_chsize_s(fd, size) == 0; }

bool FlushToDisk(int fd, std::string& cause) {
  if (::_commit(fd) == 0) return true;
  cause = std::strerror(errno);
  return false;
}

bool EndsMidLine(const std::string& path, long long size) {
  if (size <= 0) return false;
  const int fd = ::_wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY);
  if (fd < 0) return false;
  char last = '\n';
  const bool read = ::_lseeki64(fd, size - 1, SEEK_SET) == size - 1 && ::_read(fd, &last, 1) == 1;
  ::_close(fd);
  return read && last != '\n';
}

void CloseFile(int fd, const std::string& path, bool removeIfEmpty) {
  const bool empty = removeIfEmpty && SizeIfRegular(fd) == 0;
  ::_close(fd);
  if (empty) DeleteFileW(WideFromUtf8(path).c_str());
}

}  // namespace cfg
