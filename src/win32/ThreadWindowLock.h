#pragma once

#include <windows.h>

namespace cfg {

// One window that LockThreadWindows changed, so that UnlockThreadWindows can
// undo exactly that change and nothing more.
struct LockedWindow {
  DWORD thread;        // the thread that made the record
  HWND window;
  BYTE wasTopmost;     // 1: the window had WS_EX_TOPMOST
  BYTE disabledByLock; // 1: the lock disabled it (it was enabled before)
};

// Keeps the calling thread's visible top-level windows from being used while
// a message box is open: disables every one except the foreground window and
// takes the topmost ones out of the topmost band, so the box is not hidden.
void LockThreadWindows();
// Re-enables the windows the lock disabled, puts the topmost ones back and
// drops the calling thread's records.
void UnlockThreadWindows();

// Locks the calling thread's windows for the life of the object.
class ThreadWindowLock {
 public:
  ThreadWindowLock() { LockThreadWindows(); }
  ~ThreadWindowLock() { UnlockThreadWindows(); }
  ThreadWindowLock(const ThreadWindowLock&) = delete;
  ThreadWindowLock& operator=(const ThreadWindowLock&) = delete;
};

}  // namespace cfg
