#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>

namespace cfg::bench {

// A line of the benchmark's output, flushed at once: the host reads the
// file while the run goes on.
template <typename... Values>
void Emit(std::FILE* out, const char* format, Values... values) {
  std::fprintf(out, format, values...);
  std::fflush(out);
}

// The process's working set in bytes.
inline unsigned long long WorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
}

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
