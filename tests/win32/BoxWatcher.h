#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace cfg::test {

// How the watcher answers a box once it has looked at it.
enum class Answer { ClickOk, ClickYes, ClickNo, PressEnter };

// What the watcher saw of the box the shown call put up.
struct BoxSighting {
  bool seen = false;          // a box of the thread appeared in time
  bool answeredAsAsked = false;  // it closed on the chosen answer, not on the fallback
};

// Shows a box on the calling thread with `show` while a second thread waits
// (bounded) for a message box of this thread, lets `inspect` look at it and
// at the other windows, then answers it. A box that does not close on the
// answer is closed by force, so a test never hangs on an open box.
BoxSighting WatchBox(const std::function<void()>& show,
                     const std::function<void(HWND box)>& inspect, Answer answer);

// The message box (dialog class "#32770") that the thread shows, if any.
HWND FindMessageBox(DWORD thread);

// The text of a box control or of the box itself.
std::string WindowText(HWND window);

// The text of the box's static control that holds the message.
std::string MessageText(HWND box);

// The icon the box shows, nullptr when it shows none.
HICON ShownIcon(HWND box);

}  // namespace cfg::test
