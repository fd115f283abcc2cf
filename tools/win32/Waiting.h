#pragma once

#include <windows.h>

namespace cfg::probe {

// Polls the condition until it holds or the time runs out; every wait of the
// probe is bounded this way.
template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs, DWORD stepMs = 20) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(stepMs);
  }
}

}  // namespace cfg::probe
