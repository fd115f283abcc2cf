#include "win32/Win32EventSource.h"

#include <windows.h>

namespace cfg {

namespace {

// Each key-state or active-window query is a Wine server call (about as
// dear as the rest of a wake-up), so the loop asks only when the answer can
// matter: the modifiers while the cues are hidden, the accelerators for the
// messages they can translate.

// The thread's key state as GetKeyState reports it, for all three at once.
bool ModifierHeld() {
  BYTE keys[256] = {};
  if (!GetKeyboardState(keys)) return false;
  return (keys[VK_CONTROL] | keys[VK_SHIFT] | keys[VK_MENU]) & 0x80;
}

// The messages TranslateAcceleratorA can act on; it passes over every other.
bool MayBeAccelerator(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR ||
         message == WM_SYSCHAR;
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
  if (window_.KeyboardCuesHidden() && ModifierHeld()) window_.ShowKeyboardCues();
  if (IsCloseKey(message) && (message.hwnd == ours || IsChild(ours, message.hwnd))) {
    // The window's close, whichever control has the focus: a drop-down list
    // would keep the key for itself (Wine's does).
    SendMessageA(ours, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (MayBeAccelerator(message.message) && GetActiveWindow() == ours &&
             TranslateAcceleratorA(ours, window_.Accelerators(), &message)) {
    window_.ShowKeyboardCues();
  } else {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return PlainWakeUp{message.message};
}

}  // namespace cfg
