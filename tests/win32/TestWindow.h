#pragma once

#include <windows.h>

namespace cfg::test {

// A plain top-level window of the calling thread, destroyed with the object
// (so it must also be destroyed on that thread).
class TestWindow {
 public:
  explicit TestWindow(const char* title, DWORD exStyle = 0, bool visible = true);
  ~TestWindow();
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND handle() const { return window_; }

 private:
  HWND window_;
};

// Dispatches the calling thread's waiting messages for about `ms` milliseconds.
void PumpMessages(DWORD ms);

// Wine applies a foreground change only after messages have been processed,
// so this asks for it and pumps until GetForegroundWindow agrees (or 3 s pass).
bool BringToForeground(HWND window);

bool IsTopmost(HWND window);

}  // namespace cfg::test
