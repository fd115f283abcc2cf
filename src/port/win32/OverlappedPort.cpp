#include "port/win32/OverlappedPort.h"

#include <algorithm>

#include "port/win32/LineSetup.h"
#include "port/win32/SerialSettings.h"
#include "port/win32/TextEncoding.h"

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

// How long a cancelled operation may take to end before the port is given
// up: drivers end one at once, so this is only ever reached by one that never will.
constexpr DWORD CancellationGraceMs = 500;

}  // namespace

std::unique_ptr<Win32OverlappedPort> Win32OverlappedPort::Open(const std::string& name,
                                                               const LinkSettings& settings,
                                                               DWORD& error) {
  if (name.empty()) {  // "\\.\" alone names no port
    error = ERROR_FILE_NOT_FOUND;
    return nullptr;
  }
  UniqueHandle file(CreateFileW(WideFromUtf8(SerialDevicePath(name)).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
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
    : file_(std::move(file)),
      done_(std::move(done)),
      inFlight_(std::make_unique<InFlight>()),
      watchesEvents_(watchesEvents) {}

Win32OverlappedPort::~Win32OverlappedPort() {
  if (!stuck_) return;
  // The driver may still complete the operation into these and signal the
  // event, after the handle is closed too: they are left to it.
  (void)inFlight_.release();
  (void)done_.Release();
}

std::optional<DWORD> Win32OverlappedPort::QueuedInput() {
  if (stuck_) return std::nullopt;
  DWORD errors = 0;
  COMSTAT status{};
  // Fails once the device has gone (an unplugged adapter; under Wine a
  // hung-up tty).
  if (!ClearCommError(file_.Get(), &errors, &status)) return std::nullopt;
  return status.cbInQue;
}

DWORD Win32OverlappedPort::Read(std::uint8_t* buffer, DWORD count) {
  if (count == 0 || stuck_) return 0;
  std::vector<std::uint8_t>& bytes = inFlight_->bytes;
  bytes.assign(count, 0);
  const BOOL started = ReadFile(file_.Get(), bytes.data(), count, nullptr, Begin());
  const Completion end = Finish(started, TransferBudgetMs(count), Kind::Transfer);
  const DWORD got = std::min(end.transferred, count);
  std::copy(bytes.begin(), bytes.begin() + got, buffer);
  return got;
}

DWORD Win32OverlappedPort::Write(const std::uint8_t* bytes, DWORD count) {
  if (count == 0 || stuck_) return 0;
  inFlight_->bytes.assign(bytes, bytes + count);
  const BOOL started = WriteFile(file_.Get(), inFlight_->bytes.data(), count, nullptr, Begin());
  const Completion end = Finish(started, TransferBudgetMs(count), Kind::Transfer);
  return std::min(end.transferred, count);
}

Win32OverlappedPort::Wake Win32OverlappedPort::WaitForEvent(int milliseconds, DWORD& events) {
  events = 0;
  if (stuck_) return Wake::Failed;
  inFlight_->events = 0;
  const BOOL started = WaitCommEvent(file_.Get(), &inFlight_->events, Begin());
  const Completion end = Finish(started, WaitBudgetMs(milliseconds), Kind::EventWait);
  if (end.wake == Wake::Done) events = inFlight_->events;
  return end.wake;
}

Win32OverlappedPort::Wake Win32OverlappedPort::WaitForByte(int milliseconds, std::uint8_t& byte,
                                                           DWORD& got) {
  got = 0;
  if (stuck_) return Wake::Failed;
  inFlight_->bytes.assign(1, 0);
  const BOOL started = ReadFile(file_.Get(), inFlight_->bytes.data(), 1, nullptr, Begin());
  const Completion end = Finish(started, WaitBudgetMs(milliseconds), Kind::Transfer);
  got = std::min<DWORD>(end.transferred, 1);
  if (got) byte = inFlight_->bytes[0];
  return end.wake;
}

OVERLAPPED* Win32OverlappedPort::Begin() {
  inFlight_->overlapped = OVERLAPPED{};
  inFlight_->overlapped.hEvent = done_.Get();
  ResetEvent(done_.Get());
  return &inFlight_->overlapped;
}

Win32OverlappedPort::Completion Win32OverlappedPort::Finish(BOOL started, DWORD budgetMs, Kind kind) {
  if (!started && GetLastError() != ERROR_IO_PENDING) return {Wake::Failed, 0};
  OVERLAPPED* const overlapped = &inFlight_->overlapped;
  bool cancelled = false;
  if (!started && WaitForSingleObject(done_.Get(), budgetMs) != WAIT_OBJECT_0) {
    // A new event mask ends a pending event wait, as the system documents
    // it; Wine's wait on a real UART ends no other way.
    if (kind == Kind::EventWait) SetCommMask(file_.Get(), WatchedEvents);
    CancelIoEx(file_.Get(), overlapped);
    cancelled = true;
    if (WaitForSingleObject(done_.Get(), CancellationGraceMs) != WAIT_OBJECT_0) {
      stuck_ = true;
      return {Wake::Failed, 0};
    }
  }
  DWORD transferred = 0;
  if (GetOverlappedResult(file_.Get(), overlapped, &transferred, TRUE))
    return {cancelled && kind == Kind::EventWait && inFlight_->events == 0 ? Wake::TimedOut : Wake::Done,
            transferred};  // also when it completed before the cancellation took
  const DWORD error = GetLastError();
  if (cancelled && error == ERROR_OPERATION_ABORTED) return {Wake::TimedOut, transferred};
  return {Wake::Failed, transferred};
}

}  // namespace cfg
