#include "port/win32/StandardErrorLog.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace cfg {

namespace {
// The C runtime's descriptor `fd` on a handle, which it then owns.
bool Place(HANDLE handle, int fd) {
  const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (opened < 0) {
    CloseHandle(handle);
    return false;
  }
  if (opened != fd) {
    _dup2(opened, fd);
    _close(opened);
  }
  return true;
}

// The stream on its descriptor again. A process that started with no
// standard handles (a service) has streams on no descriptor at all (-2),
// which freopen refuses to reopen; they get the one they have at a console.
void Attach(std::FILE* stream, int fd) {
  if (_fileno(stream) < 0) stream->_file = fd;
  std::setvbuf(stream, nullptr, _IONBF, 0);
}

HANDLE Null(DWORD access) {
  return CreateFileA("NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}
}  // namespace

StandardErrorLog::StandardErrorLog(const EventLog& log) : log_(log) {
  std::fflush(nullptr);
  if (Place(Null(GENERIC_READ), 0)) Attach(stdin, 0);
  if (Place(Null(GENERIC_WRITE), 1)) Attach(stdout, 1);
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) {
    if (Place(Null(GENERIC_WRITE), 2)) Attach(stderr, 2);
    return;
  }
  UniqueHandle pipe(readEnd);
  if (!Place(writeEnd, 2)) return;
  Attach(stderr, 2);
  SetStdHandle(STD_ERROR_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(2)));
  reader_ = std::thread([this, pipe = std::move(pipe)]() mutable { Forward(std::move(pipe)); });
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
