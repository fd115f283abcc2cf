#include "port/win32/WaitableChannel.h"

#include <chrono>

namespace cfg {

InputWait Win32WaitableChannel::WaitForInput(int milliseconds) {
  // steady_clock (the performance counter), not GetTickCount64, whose steps
  // of about 16 ms are as long as the quiet gap that ends a report.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds);
  for (;;) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port_->Handle(), &errors, &status)) return InputWait::Gone;
    if (status.cbInQue > 0) return InputWait::Input;
    if (std::chrono::steady_clock::now() >= deadline) return InputWait::Quiet;
    Sleep(1);  // 1 ms with the raised timer resolution
  }
}

}  // namespace cfg
