#pragma once

#include <windows.h>

namespace cfg::test {

// The main window of another program (Wine's Notepad), for tests that need
// the foreground window to belong to a different process. The program is
// ended with the object.
class OtherProgramWindow {
 public:
  OtherProgramWindow();
  ~OtherProgramWindow();
  OtherProgramWindow(const OtherProgramWindow&) = delete;
  OtherProgramWindow& operator=(const OtherProgramWindow&) = delete;

  // nullptr when the program did not start or showed no window in time.
  HWND handle() const { return window_; }

 private:
  PROCESS_INFORMATION process_{};
  HWND window_ = nullptr;
};

}  // namespace cfg::test
