#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "protocol/LinkSettings.h"
#include "port/win32/KernelHandles.h"

namespace cfg {

// A COM port opened for overlapped I/O, on the link's line settings. Every
// operation is started and completed inside its call (GetOverlappedResult),
// within a time budget after which it is cancelled: none is left pending
// when a call returns, and none holds the caller longer than its budget.
//
// Reads time out as "wait for the first byte, then return what has come"
// (ReadIntervalTimeout and ReadTotalTimeoutMultiplier MAXDWORD), so a read
// of bytes already waiting returns at once and a one-byte read is a wait for
// input; writes give up after 100 ms a byte plus 10 ms, as the window's port.
class Win32OverlappedPort {
 public:
  enum class Wake {
    Done,      // the operation completed (WaitForEvent: an event came)
    TimedOut,  // it did not complete within the time given, and was cancelled
    Failed,    // the driver refused or ended it with an error
  };

  // The events WaitForEvent waits for.
  static constexpr DWORD WatchedEvents = EV_RXCHAR | EV_ERR;

  // Opens "\\.\NAME" for exclusive use. Null when it cannot: `error` is then
  // CreateFile's error, or ERROR_SUCCESS when the port opened but is not a
  // serial device or refused the line settings.
  static std::unique_ptr<Win32OverlappedPort> Open(const std::string& name,
                                                   const LinkSettings& settings, DWORD& error);

  Win32OverlappedPort(const Win32OverlappedPort&) = delete;
  Win32OverlappedPort& operator=(const Win32OverlappedPort&) = delete;

  // Bytes waiting in the driver's input queue (ClearCommError, which also
  // clears line errors); nothing once the device has gone.
  std::optional<DWORD> QueuedInput();

  // Up to count bytes; ask only for bytes QueuedInput reported, as a read
  // with nothing waiting is a wait for the first byte.
  DWORD Read(std::uint8_t* buffer, DWORD count);
  // The count the driver accepted within the write budget.
  DWORD Write(const std::uint8_t* bytes, DWORD count);

  // Whether the driver took the event mask: without it WaitForEvent cannot work.
  bool WatchesEvents() const { return watchesEvents_; }
  // WaitCommEvent for WatchedEvents, at most `milliseconds`; `events` gets
  // those that came (none unless Done).
  Wake WaitForEvent(int milliseconds, DWORD& events);
  // A one-byte read: completes as soon as a byte arrives, at most
  // `milliseconds`. `got` is 1 when it brought `byte` (a cancelled read may
  // still bring one), else 0.
  Wake WaitForByte(int milliseconds, std::uint8_t& byte, DWORD& got);

  // For inspection of the port's state (GetCommState and friends).
  HANDLE Handle() const { return file_.Get(); }

 private:
  struct Completion {
    Wake wake;
    DWORD transferred;
  };

  Win32OverlappedPort(UniqueHandle file, UniqueEvent done, bool watchesEvents);

  // A fresh OVERLAPPED on the completion event, for the next operation.
  OVERLAPPED* Begin();
  // The end of the operation Begin prepared, whose start returned `started`:
  // its result, waiting up to budgetMs for it, else cancelling it and
  // waiting for the cancellation to finish (the OVERLAPPED and the buffer
  // must outlive the operation).
  Completion Finish(BOOL started, DWORD budgetMs);

  UniqueHandle file_;
  UniqueEvent done_;
  OVERLAPPED overlapped_{};
  bool watchesEvents_;
};

}  // namespace cfg
