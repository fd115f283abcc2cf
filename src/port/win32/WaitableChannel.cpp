#include "port/win32/WaitableChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>

namespace cfg {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
}

}  // namespace

Win32WaitableChannel::Win32WaitableChannel(std::unique_ptr<Win32OverlappedPort> port)
    : port_(std::move(port)),
      method_(port_->WatchesEvents() ? WaitMethod::PortEvents : WaitMethod::FirstByte) {}

std::int32_t Win32WaitableChannel::AvailableInput() {
  const DWORD queued = port_->QueuedInput().value_or(0);
  const DWORD most = static_cast<DWORD>(std::numeric_limits<std::int32_t>::max() - 1);
  return static_cast<std::int32_t>(std::min(queued, most)) + (held_ ? 1 : 0);
}

std::int32_t Win32WaitableChannel::Read(std::uint8_t* buffer, std::int32_t count) {
  if (count <= 0) return 0;
  std::int32_t got = 0;
  if (held_) {
    buffer[got++] = *held_;
    held_.reset();
  }
  const DWORD wanted = static_cast<DWORD>(count - got);
  const DWORD waiting = std::min(wanted, port_->QueuedInput().value_or(0));
  if (waiting > 0) got += static_cast<std::int32_t>(port_->Read(buffer + got, waiting));
  return got;
}

std::int32_t Win32WaitableChannel::Write(const std::uint8_t* bytes, std::int32_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int32_t>(port_->Write(bytes, static_cast<DWORD>(count)));
}

InputWait Win32WaitableChannel::WaitForInput(int milliseconds) {
  if (held_) return InputWait::Input;
  // steady_clock (the performance counter), not GetTickCount64, whose steps
  // of about 16 ms are as long as the quiet gap that ends a report.
  const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  InputWait now = LookAtQueue();
  while (now == InputWait::Quiet) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0) break;
    now = method_ == WaitMethod::PortEvents ? WaitForPortEvent(left) : WaitForFirstByte(left);
  }
  return now;
}

InputWait Win32WaitableChannel::LookAtQueue() {
  const auto queued = port_->QueuedInput();
  if (!queued) return InputWait::Gone;
  return *queued > 0 ? InputWait::Input : InputWait::Quiet;
}

InputWait Win32WaitableChannel::WaitForPortEvent(int milliseconds) {
  DWORD events = 0;
  const auto wake = port_->WaitForEvent(milliseconds, events);
  // Whatever ended the wait, the queue tells what there is: input, a device
  // that went (its wait ends with an error), or, at the time-out, the bytes
  // that came just then.
  const InputWait now = LookAtQueue();
  if (now != InputWait::Quiet || wake == Win32OverlappedPort::Wake::TimedOut) return now;
  // A wake with nothing to read: an event left from bytes already read, or a
  // line error, and the next wait sleeps again. A wait that failed, or ended
  // with no event asked for, will not sleep: the driver cannot wait this way.
  if (wake == Win32OverlappedPort::Wake::Failed ||
      (events & Win32OverlappedPort::WatchedEvents) == 0)
    method_ = WaitMethod::FirstByte;
  return InputWait::Quiet;
}

InputWait Win32WaitableChannel::WaitForFirstByte(int milliseconds) {
  std::uint8_t byte = 0;
  DWORD got = 0;
  const auto wake = port_->WaitForByte(milliseconds, byte, got);
  if (got) {
    held_ = byte;
    return InputWait::Input;
  }
  const InputWait now = LookAtQueue();
  if (now != InputWait::Quiet) return now;
  // A read that fails on a device that is still there would fail at once
  // every time: nothing can be read from this port any more.
  if (wake == Win32OverlappedPort::Wake::Failed) return InputWait::Gone;
  // Timed out, or the driver's own limit on the first byte came first.
  return InputWait::Quiet;
}

}  // namespace cfg
