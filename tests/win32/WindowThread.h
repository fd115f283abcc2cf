#pragma once

#include <windows.h>

#include <functional>
#include <future>
#include <thread>

namespace cfg::test {

// A second GUI thread with its own message loop, so that a test can own
// windows on another thread and make that thread show message boxes.
class WindowThread {
 public:
  WindowThread();
  // Ends the loop and joins; tasks must have destroyed their windows by then.
  ~WindowThread();
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  DWORD id() const { return id_; }

  // Runs the task on the thread; false when it did not finish within the bound.
  bool Run(std::function<void()> task, DWORD timeoutMs = 15000);

 private:
  void Loop(std::promise<DWORD> started);

  std::thread thread_;
  DWORD id_ = 0;
};

}  // namespace cfg::test

namespace cfg::test {

class TestWindow;

// A visible top-level window that belongs to a WindowThread of its own.
class OtherThreadWindow {
 public:
  explicit OtherThreadWindow(const char* title);
  ~OtherThreadWindow();  // destroys the window on its own thread
  OtherThreadWindow(const OtherThreadWindow&) = delete;
  OtherThreadWindow& operator=(const OtherThreadWindow&) = delete;

  HWND handle() const { return window_; }
  WindowThread& thread() { return thread_; }

 private:
  WindowThread thread_;
  TestWindow* owned_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace cfg::test
