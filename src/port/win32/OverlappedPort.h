#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocol/LinkSettings.h"
#include "port/win32/KernelHandles.h"

namespace cfg {

// A COM port opened for overlapped I/O, on the link's line settings. Every
// operation is started and completed inside its call (GetOverlappedResult),
// within a time budget after which it is cancelled: none is left pending
// when a call returns, and none holds the caller longer than its budget and
// a short grace for the cancellation.
//
// A driver that ends no operation, not even a cancelled one (Wine's event
// wait on a real UART, which polls the line in a thread of its own that
// CancelIoEx never reaches), leaves the port stuck: the operation's buffers
// are the port's own and outlive it, and from then on every call fails at
// once, as on a device that has gone.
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

  // An operation did not end even when cancelled: the port can do nothing more.
  bool Stuck() const { return stuck_; }

  // For inspection of the port's state (GetCommState and friends).
  HANDLE Handle() const { return file_.Get(); }

  ~Win32OverlappedPort();

 private:
  struct Completion {
    Wake wake;
    DWORD transferred;
  };
  // What the driver may touch while an operation runs: its OVERLAPPED, the
  // event mask a wait fills in, and the bytes read or written.
  struct InFlight {
    OVERLAPPED overlapped{};
    DWORD events = 0;
    std::vector<std::uint8_t> bytes;
  };
  enum class Kind { Transfer, EventWait };

  Win32OverlappedPort(UniqueHandle file, UniqueEvent done, bool watchesEvents);

  // A fresh OVERLAPPED on the completion event, for the next operation.
  OVERLAPPED* Begin();
  // The end of the operation Begin prepared, whose start returned `started`:
  // its result, waiting up to budgetMs for it, else cancelling it and
  // waiting a short grace for the cancellation to finish. When even that
  // does not come, the port is stuck and the operation Failed.
  Completion Finish(BOOL started, DWORD budgetMs, Kind kind);

  UniqueHandle file_;
  UniqueEvent done_;
  std::unique_ptr<InFlight> inFlight_;
  bool watchesEvents_;
  bool stuck_ = false;
};

}  // namespace cfg
