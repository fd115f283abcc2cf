#include "win32/ThreadWindowLock.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace cfg {
namespace {

// The records of every thread of the process. Each thread adds and takes only
// its own; the mutex is held only for the list itself, never around a window
// call, because EnableWindow and SetWindowPos send messages.
class LockedWindowList {
 public:
  void Add(const LockedWindow& record) {
    std::lock_guard<std::mutex> hold(mutex_);
    records_.push_back(record);
  }

  std::vector<LockedWindow> RecordsOf(DWORD thread) const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<LockedWindow> own;
    std::copy_if(records_.begin(), records_.end(), std::back_inserter(own),
                 [thread](const LockedWindow& r) { return r.thread == thread; });
    return own;
  }

  std::vector<LockedWindow> TakeRecordsOf(DWORD thread) {
    std::vector<LockedWindow> own = RecordsOf(thread);
    std::lock_guard<std::mutex> hold(mutex_);
    records_.erase(std::remove_if(records_.begin(), records_.end(),
                                  [thread](const LockedWindow& r) { return r.thread == thread; }),
                   records_.end());
    return own;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<LockedWindow> records_;
};

LockedWindowList& Records() {
  static LockedWindowList list;
  return list;
}

bool HasTopmostStyle(HWND window) {
  return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void SetTopmostBand(HWND window, bool topmost) {
  SetWindowPos(window, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE);
}

BOOL CALLBACK LockIfOwnVisibleWindow(HWND window, LPARAM) {
  const DWORD thread = GetCurrentThreadId();
  if (GetWindowThreadProcessId(window, nullptr) != thread || !IsWindowVisible(window)) {
    return TRUE;
  }
  LockedWindow record{thread, window, 0, 0};
  record.wasTopmost = HasTopmostStyle(window) ? 1 : 0;
  if (window != GetForegroundWindow() && IsWindowEnabled(window)) {
    record.disabledByLock = 1;
    EnableWindow(window, FALSE);
  }
  Records().Add(record);
  return TRUE;
}

}  // namespace

void LockThreadWindows() {
  EnumWindows(LockIfOwnVisibleWindow, 0);
  for (const LockedWindow& record : Records().RecordsOf(GetCurrentThreadId())) {
    if (record.wasTopmost) SetTopmostBand(record.window, false);
  }
}

void UnlockThreadWindows() {
  for (const LockedWindow& record : Records().TakeRecordsOf(GetCurrentThreadId())) {
    if (record.disabledByLock) EnableWindow(record.window, TRUE);
    if (record.wasTopmost) SetTopmostBand(record.window, true);
  }
}

}  // namespace cfg
