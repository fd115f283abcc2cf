#pragma once

// RAII owners for the handles of the service control manager and of the
// event log, each closed once by its own function.

#include <windows.h>

#include <utility>

namespace cfg {

template <typename Handle, BOOL(WINAPI* Close)(Handle)>
class ClosingOwner {
 public:
  ClosingOwner() = default;
  explicit ClosingOwner(Handle handle) : handle_(handle) {}
  ~ClosingOwner() { Reset(); }
  ClosingOwner(ClosingOwner&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ClosingOwner& operator=(ClosingOwner&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  ClosingOwner(const ClosingOwner&) = delete;
  ClosingOwner& operator=(const ClosingOwner&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void Reset(Handle handle = nullptr) {
    const Handle old = std::exchange(handle_, handle);
    if (old) Close(old);
  }

 private:
  Handle handle_ = nullptr;
};

// OpenSCManager, OpenService, CreateService.
using UniqueServiceHandle = ClosingOwner<SC_HANDLE, CloseServiceHandle>;
// RegisterEventSource.
using UniqueEventSource = ClosingOwner<HANDLE, DeregisterEventSource>;
// RegOpenKeyEx, RegCreateKeyEx (RegCloseKey returns LONG: wrapped).
inline BOOL WINAPI CloseRegistryKey(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
using UniqueRegistryKey = ClosingOwner<HKEY, CloseRegistryKey>;

}  // namespace cfg
