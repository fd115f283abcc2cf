// bench-calls: what one call costs under Wine, for the calls the main loop,
// the controls' subclass chain and start-up make (tools/bench-wine.sh,
// section "calls"). Prints "NAME NS" per call: the median of 7 batches,
// each the mean over its calls. The floor is GetWindowLongA, answered in
// the process without the Wine server.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Adds no handling of its own, so a message sent to this window costs the dispatch plus the
// default processing.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The counter's origin is arbitrary, so only differences between two results mean anything. At
// 10,000,000 counts a second, 25 counts become 2500 ns.
double NowNs() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return static_cast<double>(count.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

// The loop and the std::function indirection are timed with the call, so every figure, the floor's
// included, carries them.
void Measure(const char* name, int calls, const std::function<void()>& call) {
  std::vector<double> batches;
  for (int batch = 0; batch < 7; ++batch) {
    const double start = NowNs();
    for (int i = 0; i < calls; ++i) call();
    // A batch of 20000 calls lasting 5,000,000 ns is stored as 250.
    batches.push_back((NowNs() - start) / calls);
  }
  std::sort(batches.begin(), batches.end());
  // After sorting, index 7 / 2 = 3 has three batches on either side, so a few disturbed batches
  // don't move the result.
  std::printf("%s %.0f\n", name, batches[batches.size() / 2]);
  std::fflush(stdout);
}

}  // namespace

int main() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = "CallCost";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(0, "CallCost", "calls", WS_CAPTION | WS_SYSMENU, 0, 0, 200, 100,
                                nullptr, nullptr, instance, nullptr);
  HWND child = CreateWindowExA(0, "Button", "b", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, window,
                               reinterpret_cast<HMENU>(1), instance, nullptr);
  ShowWindow(window, SW_SHOWNORMAL);
  // Empties the queue of what creating and showing the windows left, before any timing starts.
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  SetPropA(child, "CallCost", reinterpret_cast<HANDLE>(1));

  // Volatile, so the compiler must keep every addition and the result it needs.
  volatile LONG_PTR sink = 0;
  BYTE keys[256];
  Measure("GetWindowLongA", 20000, [&] { sink = sink + GetWindowLongA(child, GWL_ID); });
  Measure("WM_QUERYUISTATE", 20000, [&] { sink = sink + SendMessageA(window, WM_QUERYUISTATE, 0, 0); });
  Measure("GetKeyState", 5000, [&] { sink = sink + GetKeyState(VK_CONTROL); });
  Measure("GetKeyboardState", 5000, [&] { sink = sink + GetKeyboardState(keys); });
  Measure("GetActiveWindow", 5000, [&] { sink = sink + (GetActiveWindow() == window); });
  Measure("GetPropA", 5000, [&] { sink = sink + reinterpret_cast<LONG_PTR>(GetPropA(child, "CallCost")); });
  // Writes back the identifier 1 the child was created with, so repeated calls change nothing.
  Measure("SetWindowLongA(GWL_ID)", 5000, [&] { sink = sink + SetWindowLongA(child, GWL_ID, 1); });
  // The figure also includes the GetDeviceCaps query; deleting the context each time keeps them
  // from piling up.
  Measure("CreateDCA+DeleteDC", 50, [&] {
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    sink = sink + GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
  });
  DestroyWindow(window);
  return 0;
}
