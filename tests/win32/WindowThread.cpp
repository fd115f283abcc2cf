/*
 * Runs test code on a second thread that has a message loop. Run wraps the task in a
 * heap-allocated job, posts its address as a thread message and waits for the promise that the job
 * fulfils inside Loop. OtherThreadWindow creates and deletes its window this way, because Windows
 * lets only the creating thread destroy a window.
 */
#include "WindowThread.h"

#include <chrono>
#include <memory>

namespace cfg::test {
namespace {

constexpr UINT RunTaskMessage = WM_APP + 1;

}  // namespace

WindowThread::WindowThread() {
  std::promise<DWORD> started;
  std::future<DWORD> id = started.get_future();
  thread_ = std::thread(&WindowThread::Loop, this, std::move(started));
  // Waits until Loop has created its message queue; posting to a thread without one fails.
  id_ = id.get();
}

WindowThread::~WindowThread() {
  PostThreadMessageA(id_, WM_QUIT, 0, 0);
  thread_.join();
}

bool WindowThread::Run(std::function<void()> task, DWORD timeoutMs) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  auto* job = new std::function<void()>([task = std::move(task), done] {
    task();
    done->set_value();
  });
  // Once posted, the job belongs to Loop, which deletes it after the call; if posting fails,
  // ownership stays here.
  if (!PostThreadMessageA(id_, RunTaskMessage, 0, reinterpret_cast<LPARAM>(job))) {
    delete job;
    return false;
  }
  return finished.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready;
}

void WindowThread::Loop(std::promise<DWORD> started) {
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // creates the message queue
  started.set_value(GetCurrentThreadId());
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Thread messages carry no window, so DispatchMessage would have nowhere to deliver them.
    if (msg.hwnd == nullptr && msg.message == RunTaskMessage) {
      std::unique_ptr<std::function<void()>> job(
          reinterpret_cast<std::function<void()>*>(msg.lParam));
      (*job)();
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

}  // namespace cfg::test

#include "TestWindow.h"

namespace cfg::test {

OtherThreadWindow::OtherThreadWindow(const char* title) {
  thread_.Run([this, title] {
    owned_ = new TestWindow(title);
    window_ = owned_->handle();
  });
}

OtherThreadWindow::~OtherThreadWindow() {
  thread_.Run([this] { delete owned_; });
}

}  // namespace cfg::test
