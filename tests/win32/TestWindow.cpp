/*
 * Gives tests a real window and the message handling it depends on. The window class is registered
 * on first use, and the constructor pumps messages briefly after creating the window. Pumping and
 * foreground changes belong on the thread that owns the window, since messages are queued per
 * thread.
 */
#include "TestWindow.h"

namespace cfg::test {
namespace {

const char* TestWindowClass() {
  static const ATOM atom = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ConfiguratorTestWindow";
    return RegisterClassA(&wc);
  }();
  // A class atom can stand in for the class name when passed in the pointer's low word.
  return reinterpret_cast<const char*>(static_cast<ULONG_PTR>(atom));
}

}  // namespace

TestWindow::TestWindow(const char* title, DWORD exStyle, bool visible)
    : window_(CreateWindowExA(exStyle, TestWindowClass(), title,
                              WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 40, 40, 240,
                              120, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr)) {
  PumpMessages(20);
}

TestWindow::~TestWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void PumpMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  do {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(1);
  } while (GetTickCount() - start < ms);
}

bool BringToForeground(HWND window) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 3000) {
    if (GetForegroundWindow() != window) SetForegroundWindow(window);
    PumpMessages(10);
    if (GetForegroundWindow() == window) return true;
  }
  return false;
}

bool IsTopmost(HWND window) {
  return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

}  // namespace cfg::test
