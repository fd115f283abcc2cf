#include "win32/Win32WaitableChannel.h"

namespace cfg {

cli::InputWait Win32WaitableChannel::WaitForInput(int milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(milliseconds < 0 ? 0 : milliseconds);
  for (;;) {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port_->Handle(), &errors, &status)) return cli::InputWait::Gone;
    if (status.cbInQue > 0) return cli::InputWait::Input;
    if (GetTickCount64() >= deadline) return cli::InputWait::Quiet;
    Sleep(1);  // 1 ms with the raised timer resolution
  }
}

}  // namespace cfg
