#pragma once

#include <windows.h>

namespace cfg::bench {

// The performance counter in nanoseconds: the log benchmarks' clock.
inline double Ticks() {
  static LARGE_INTEGER frequency{};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

// Every message waiting for this thread, handled as the window's loop does.
inline void Pump(HWND window, HACCEL keys) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (keys && TranslateAcceleratorA(window, keys, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

}  // namespace cfg::bench
