#include "port/win32/OverlappedPort.h"

#include <algorithm>

#include "port/win32/LineSetup.h"
#include "port/win32/SerialSettings.h"

namespace cfg {

namespace {

// The driver's own limit on a wait for the first byte, as long as it can be
// (MAXDWORD would mean "return at once"): every wait is ended by ours.
constexpr DWORD LongestFirstByteWaitMs = MAXDWORD - 1;

// The window's write budget, 100 ms a byte plus 10 ms; a read of waiting
// bytes completes at once, so the same budget bounds it generously.
COMMTIMEOUTS PortTimeouts() {
  COMMTIMEOUTS timeouts = LinkTimeouts();
  timeouts.ReadIntervalTimeout = MAXDWORD;
  timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
  timeouts.ReadTotalTimeoutConstant = LongestFirstByteWaitMs;
  return timeouts;
}

DWORD TransferBudgetMs(DWORD count) {
  const COMMTIMEOUTS link = LinkTimeouts();
  const DWORD most = (MAXDWORD - link.WriteTotalTimeoutConstant) / link.WriteTotalTimeoutMultiplier;
  return link.WriteTotalTimeoutMultiplier * std::min(count, most) + link.WriteTotalTimeoutConstant;
}

DWORD WaitBudgetMs(int milliseconds) { return static_cast<DWORD>(std::max(milliseconds, 0)); }

}  // namespace

std::unique_ptr<Win32OverlappedPort> Win32OverlappedPort::Open(const std::string& name,
                                                               const LinkSettings& settings,
                                                               DWORD& error) {
  if (name.empty()) {  // "\\.\" alone names no port
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  UniqueHandle file(CreateFileA(SerialDevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
  if (!file) {  // missing, or held by another program
    error = GetLastError();
    return nullptr;
  }
  UniqueEvent done = UniqueEvent::CreateManualReset();
  if (!done) {
    error = GetLastError();
    return nullptr;
  }
  if (!SetUpLine(file.Get(), settings)) {
    error = ERROR_SUCCESS;
    return nullptr;
  }
  // A driver that refuses the time-outs keeps its own: reads still ask only
  // for what is waiting, and every wait and write is bounded by ours.
  COMMTIMEOUTS timeouts = PortTimeouts();
  SetCommTimeouts(file.Get(), &timeouts);
  const bool watchesEvents = SetCommMask(file.Get(), WatchedEvents) != FALSE;
  return std::unique_ptr<Win32OverlappedPort>(
      new Win32OverlappedPort(std::move(file), std::move(done), watchesEvents));
}

Win32OverlappedPort::Win32OverlappedPort(UniqueHandle file, UniqueEvent done, bool watchesEvents)
    : file_(std::move(file)), done_(std::move(done)), watchesEvents_(watchesEvents) {}

std::optional<DWORD> Win32OverlappedPort::QueuedInput() {
  DWORD errors = 0;
  COMSTAT status{};
  // Fails once the device has gone (an unplugged adapter; under Wine a
  // hung-up tty).
  if (!ClearCommError(file_.Get(), &errors, &status)) return std::nullopt;
  return status.cbInQue;
}

DWORD Win32OverlappedPort::Read(std::uint8_t* buffer, DWORD count) {
  if (count == 0) return 0;
  const BOOL started = ReadFile(file_.Get(), buffer, count, nullptr, Begin());
  const Completion end = Finish(started, TransferBudgetMs(count));
  return end.transferred;
}

DWORD Win32OverlappedPort::Write(const std::uint8_t* bytes, DWORD count) {
  if (count == 0) return 0;
  const BOOL started = WriteFile(file_.Get(), bytes, count, nullptr, Begin());
  const Completion end = Finish(started, TransferBudgetMs(count));
  return end.transferred;
}

Win32OverlappedPort::Wake Win32OverlappedPort::WaitForEvent(int milliseconds, DWORD& events) {
  // The driver writes the mask when the wait completes; Finish returns only
  // after that, whatever happens, so a local lives long enough.
  DWORD mask = 0;
  const BOOL started = WaitCommEvent(file_.Get(), &mask, Begin());
  const Completion end = Finish(started, WaitBudgetMs(milliseconds));
  events = end.wake == Wake::Done ? mask : 0;
  return end.wake;
}

Win32OverlappedPort::Wake Win32OverlappedPort::WaitForByte(int milliseconds, std::uint8_t& byte,
                                                           DWORD& got) {
  std::uint8_t arrived = 0;
  const BOOL started = ReadFile(file_.Get(), &arrived, 1, nullptr, Begin());
  const Completion end = Finish(started, WaitBudgetMs(milliseconds));
  got = std::min<DWORD>(end.transferred, 1);
  if (got) byte = arrived;
  return end.wake;
}

OVERLAPPED* Win32OverlappedPort::Begin() {
  overlapped_ = OVERLAPPED{};
  overlapped_.hEvent = done_.Get();
  ResetEvent(done_.Get());
  return &overlapped_;
}

Win32OverlappedPort::Completion Win32OverlappedPort::Finish(BOOL started, DWORD budgetMs) {
  if (!started && GetLastError() != ERROR_IO_PENDING) return {Wake::Failed, 0};
  bool cancelled = false;
  if (!started && WaitForSingleObject(done_.Get(), budgetMs) != WAIT_OBJECT_0) {
    CancelIoEx(file_.Get(), &overlapped_);
    cancelled = true;
  }
  DWORD transferred = 0;
  if (GetOverlappedResult(file_.Get(), &overlapped_, &transferred, TRUE))
    return {Wake::Done, transferred};  // also when it completed before the cancellation took
  const DWORD error = GetLastError();
  if (cancelled && error == ERROR_OPERATION_ABORTED) return {Wake::TimedOut, transferred};
  return {Wake::Failed, transferred};
}

}  // namespace cfg
