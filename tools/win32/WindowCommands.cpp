// The window as a whole: waiting for it, its process, closing it, the focus.
#include <windows.h>

#include "Commands.h"
#include "MessageBoxView.h"
#include "Output.h"
#include "ProbeFailure.h"
#include "RemoteMessages.h"
#include "TargetWindow.h"
#include "UserInput.h"
#include "Waiting.h"

namespace cfg::probe {

namespace {

constexpr unsigned long WindowTimeoutMs = 10000;
constexpr unsigned long CloseTimeoutMs = 5000;

bool ReadyWindow(HWND window) {
  if (!window || !IsWindowVisible(window)) return false;
  try {
    TargetWindow(window).Controls();
    return true;
  } catch (const ProbeFailure&) {
    return false;  // still being built
  }
}

// The window is visible with all its controls, and the program has gone on
// to wait for input: its start-up, the port scan included, is over.
void WaitWindow(const Words& arguments) {
  const DWORD limit = Milliseconds(arguments, 0, WindowTimeoutMs);
  const DWORD start = GetTickCount();
  HWND window = nullptr;
  if (!WaitUntil([&] { return ReadyWindow(window = TargetWindow::Find()); }, limit))
    throw ProbeFailure("the configurator's window did not appear in " + std::to_string(limit) +
                       " ms");
  const DWORD used = GetTickCount() - start;
  const TargetWindow target(window);
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, target.Process());
  if (!process) throw ProbeFailure("the configurator's process cannot be opened");
  const DWORD idle = WaitForInputIdle(process, used < limit ? limit - used : 0);
  CloseHandle(process);
  if (idle != 0) throw ProbeFailure("the configurator did not become idle in time");
}

void WaitGone(const Words& arguments) {
  const DWORD limit = Milliseconds(arguments, 0, CloseTimeoutMs);
  if (!WaitUntil([] { return TargetWindow::Find() == nullptr; }, limit))
    throw ProbeFailure("the configurator's window is still there after " + std::to_string(limit) +
                       " ms");
}

void Pid(const Words&) { PrintLine(std::to_string(TargetWindow::Require().Process())); }

// The caption's close button, found by asking the window what lies under
// points of the caption's middle row, from the right.
POINT CloseButtonPoint(HWND window) {
  RECT bounds{};
  GetWindowRect(window, &bounds);
  const int y = bounds.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  int right = -1;
  int left = -1;
  for (int x = bounds.right - 1; x > bounds.right - 80 && x > bounds.left; --x) {
    const bool onClose = Ask(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE;
    if (onClose && right < 0) right = x;
    if (onClose) left = x;
    if (!onClose && right >= 0) break;
  }
  if (right < 0) throw ProbeFailure("the caption shows no close button");
  return {(left + right) / 2, y};
}

// The way a user closes the window: Alt+F4 by default, or a click on the
// caption's close button. Never WM_CLOSE, which a user cannot send.
void Close(const Words& arguments) {
  const std::string how = arguments.empty() ? "keys" : arguments[0];
  const DWORD limit = Milliseconds(arguments, 1, CloseTimeoutMs);
  const TargetWindow target = TargetWindow::Require();
  BringProcessToFront(target.Handle(), target.Process());
  if (how == "keys")
    PressChord("Alt+F4");
  else if (how == "button")
    ClickAt(CloseButtonPoint(target.Handle()));
  else
    throw UsageError("close takes keys or button, not " + how);
  if (!WaitUntil([] { return TargetWindow::Find() == nullptr; }, limit))
    throw ProbeFailure("the window did not close within " + std::to_string(limit) + " ms");
}

// The control that has the keyboard focus: its name in the control table,
// "box" and the button's name for a button of a message box, "none", or
// the class of any other window.
void Focused(const Words&) {
  const TargetWindow target = TargetWindow::Require();
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(target.Handle(), nullptr), &info))
    throw ProbeFailure("the window thread's state cannot be read");
  if (!info.hwndFocus) return PrintLine("none");
  if (const ControlRow* row = RowOf(target, info.hwndFocus)) return PrintLine(row->name);
  if (info.hwndFocus == target.Handle()) return PrintLine("window");
  const std::string button = BoxButtonName(info.hwndFocus);
  PrintLine(button.empty() ? "other " + ClassOf(info.hwndFocus) : "box " + button);
}

}  // namespace

void AddWindowCommands(std::vector<Command>& commands) {
  commands.push_back({"wait-window", "[ms]", 0, 1, WaitWindow});
  commands.push_back({"wait-gone", "[ms]", 0, 1, WaitGone});
  commands.push_back({"pid", "", 0, 0, Pid});
  commands.push_back({"close", "[keys|button] [ms]", 0, 2, Close});
  commands.push_back({"focused", "", 0, 0, Focused});
}

}  // namespace cfg::probe
