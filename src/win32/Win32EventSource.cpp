#include "win32/Win32EventSource.h"

#include <windows.h>

namespace cfg {

namespace {

bool ModifierHeld() {
  return (GetKeyState(VK_CONTROL) | GetKeyState(VK_SHIFT) | GetKeyState(VK_MENU)) & 0x8000;
}

// Alt+F4 down: the Alt bit (29) of a system key.
bool IsCloseKey(const MSG& message) {
  return message.message == WM_SYSKEYDOWN && message.wParam == VK_F4 && (message.lParam & (1 << 29));
}

}  // namespace

LoopWake Win32EventSource::WaitForEvent() {
  if (auto event = events_.Take()) return *event;

  MSG message{};
  GetMessageA(&message, nullptr, 0, 0);  // blocks; no time-out, no timer
  HWND ours = window_.Handle();
  if (ModifierHeld()) window_.ShowKeyboardCues();
  if (IsCloseKey(message) && (message.hwnd == ours || IsChild(ours, message.hwnd))) {
    // The window's close, whichever control has the focus: a drop-down list
    // would keep the key for itself (Wine's does).
    SendMessageA(ours, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (GetActiveWindow() == ours && TranslateAcceleratorA(ours, window_.Accelerators(), &message)) {
    window_.ShowKeyboardCues();
  } else {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return PlainWakeUp{message.message};
}

}  // namespace cfg
