#pragma once

// RAII owners for kernel objects: an opened file or device, and an event.

#include <windows.h>

#include <utility>

namespace cfg {

// Owns one kernel handle and closes it once. CreateFile reports failure as
// INVALID_HANDLE_VALUE and CreateEvent as null; both mean "none" here, so
// either result can be taken as it comes.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(Owned(handle)) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE Release() { return std::exchange(handle_, nullptr); }
  void Reset(HANDLE handle = nullptr) {
    const HANDLE old = std::exchange(handle_, Owned(handle));
    if (old) CloseHandle(old);
  }

 private:
  static HANDLE Owned(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

  HANDLE handle_ = nullptr;
};

// A manual-reset event, unsignalled at first: the completion signal of one
// overlapped operation at a time. Empty when the system could not make one.
class UniqueEvent {
 public:
  static UniqueEvent CreateManualReset() {
    UniqueEvent event;
    event.handle_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return event;
  }

  HANDLE Get() const { return handle_.Get(); }
  explicit operator bool() const { return static_cast<bool>(handle_); }
  HANDLE Release() { return handle_.Release(); }

 private:
  UniqueHandle handle_;
};

}  // namespace cfg
