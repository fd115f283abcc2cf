#include "port/win32/StandardErrorLog.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace cfg {

namespace {
// The C runtime's descriptor on a handle (which it then owns), in place of `fd`.
void Replace(int fd, HANDLE handle, int flags) {
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (opened < 0) return;
  if (opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
}

void OpenNull(int fd, DWORD access, int flags) {
  HANDLE null = CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (null != INVALID_HANDLE_VALUE) Replace(fd, null, flags);
}
}  // namespace

StandardErrorLog::StandardErrorLog(const EventLog& log) : log_(log) {
  OpenNull(0, GENERIC_READ, _O_RDONLY | _O_BINARY);
  OpenNull(1, GENERIC_WRITE, _O_WRONLY | _O_BINARY);
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    OpenNull(2, GENERIC_WRITE, _O_WRONLY | _O_BINARY);
    return;
  }
  std::fflush(stderr);
  Replace(2, writeEnd, _O_WRONLY | _O_BINARY);
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
  reader_ = std::thread([this, pipe = UniqueHandle(readEnd)]() mutable { Forward(std::move(pipe)); });
}

StandardErrorLog::~StandardErrorLog() { Finish(); }

void StandardErrorLog::Finish() {
  if (!reader_.joinable()) return;
  std::fflush(stderr);
  // The pipe's last writer gone, the reader sees its end.
  SetStdHandle(STD_ERROR_HANDLE, nullptr);
  _close(2);
  reader_.join();
}

void StandardErrorLog::Forward(UniqueHandle pipe) {
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  for (;;) {
    const bool more = ReadFile(pipe.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0;
    if (more) pending.append(buffer, got);
    size_t end = 0;
    while ((end = pending.find('\n')) != std::string::npos || (!more && !pending.empty())) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end == std::string::npos ? std::string::npos : end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      log_.Write(EventKind::Information, line);
      lastLine_ = std::move(line);
    }
    if (!more) return;
  }
}

}  // namespace cfg
