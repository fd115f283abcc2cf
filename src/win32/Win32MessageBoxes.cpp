#include "win32/Win32MessageBoxes.h"

#include <windows.h>

#include "win32/ThreadWindowLock.h"

namespace cfg {
namespace {

// A box owned by another program's window would tie itself to that program,
// so only a foreground window of this process becomes the owner.
HWND OwnerForBox() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId() ? foreground : nullptr;
}

}  // namespace

int Win32MessageBoxes::ShowMessageBox(const std::string& title, const std::string& text,
                                      unsigned flags) {
  const ThreadWindowLock lock;
  return MessageBoxA(OwnerForBox(), text.c_str(), title.c_str(), flags);
}

}  // namespace cfg
