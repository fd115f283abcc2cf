// bare-window: the least a Win32 window program does, as the floor that the
// configurator's idle and wake-up costs are measured against (the cpu
// section of tools/bench-wine.sh; start-up, a click and the pointer on a
// button have bench-floor, the same work as the configurator's). It registers a class, creates and shows a window of
// the configurator's client size at the same place, writes nothing and ends
// on WM_CLOSE.
//
// With "--button COMn" it also has a push button where the configurator has
// its "ОТПРАВИТЬ" button; a click on it writes the one byte 0x42 to that
// port, so a click can be timed to the wire without the configurator's own
// work in between.
#include <windows.h>

#include <cstring>

namespace {

constexpr char ClassName[] = "BareWindow";
constexpr int ButtonId = 100;
HANDLE port = INVALID_HANDLE_VALUE;

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == ButtonId && HIWORD(wParam) == BN_CLICKED) {
    const char byte = 0x42;
    DWORD written = 0;
    if (port != INVALID_HANDLE_VALUE) WriteFile(port, &byte, 1, &written, nullptr);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  const char* button = std::strstr(commandLine, "--button ");
  if (button) {
    char path[64] = "\\\\.\\";
    std::strncat(path, button + std::strlen("--button "), sizeof path - std::strlen(path) - 1);
    port = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  }

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = ClassName;
  if (!RegisterClassA(&windowClass)) return 1;

  // The configurator's frame style and client size (308 x 232), at the screen's corner.
  const DWORD style = WS_CAPTION | WS_SYSMENU;
  RECT outer{0, 0, 308, 232};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  HWND window = CreateWindowExA(0, ClassName, "bare-window", style, 0, 0, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  if (button)
    CreateWindowExA(0, "BUTTON", "B", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 208, 120, 92, 28,
                    window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ButtonId)), instance,
                    nullptr);
  ShowWindow(window, SW_SHOWNORMAL);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (port != INVALID_HANDLE_VALUE) CloseHandle(port);
  return 0;
}
