#include "win32/Win32EventSource.h"

#include <windows.h>

namespace cfg {

namespace {

bool ModifierHeld() {
  return (GetKeyState(VK_CONTROL) | GetKeyState(VK_SHIFT) | GetKeyState(VK_MENU)) & 0x8000;
}

}  // namespace

LoopWake Win32EventSource::WaitForEvent() {
  if (auto event = events_.Take()) return *event;

  MSG message{};
  GetMessageA(&message, nullptr, 0, 0);  // blocks; no time-out, no timer
  HWND ours = window_.Handle();
  if (ModifierHeld()) window_.ShowKeyboardCues();
  if (GetActiveWindow() == ours && TranslateAcceleratorA(ours, window_.Accelerators(), &message)) {
    window_.ShowKeyboardCues();
  } else {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return PlainWakeUp{message.message};
}

}  // namespace cfg
