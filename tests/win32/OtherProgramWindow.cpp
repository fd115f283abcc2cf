/*
 * Starts Notepad as a separate process and polls the top-level windows until a visible one belongs
 * to it. If the start or the search fails, the handle stays null. The destructor ends the process
 * whenever it was started, even if no window was found.
 */
#include "OtherProgramWindow.h"

namespace cfg::test {
namespace {

struct WindowSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK KeepVisibleWindowOfProcess(HWND window, LPARAM search) {
  auto* s = reinterpret_cast<WindowSearch*>(search);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // TRUE continues the enumeration, and FALSE below ends it at the first match.
  if (process != s->process || !IsWindowVisible(window)) return TRUE;
  s->found = window;
  return FALSE;
}

HWND WaitForWindowOf(DWORD process, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  WindowSearch search{process, nullptr};
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
  // gives 32.
  while (search.found == nullptr && GetTickCount() - start < timeoutMs) {
    EnumWindows(KeepVisibleWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    Sleep(10);
  }
  return search.found;
}

}  // namespace

OtherProgramWindow::OtherProgramWindow() {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  char command[] = "notepad.exe";
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process_)) {
    return;
  }
  WaitForInputIdle(process_.hProcess, 5000);
  window_ = WaitForWindowOf(process_.dwProcessId, 5000);
}

OtherProgramWindow::~OtherProgramWindow() {
  if (process_.hProcess == nullptr) return;
  TerminateProcess(process_.hProcess, 0);
  // Termination is asynchronous, so this waits, for at most five seconds, until the process is
  // gone.
  WaitForSingleObject(process_.hProcess, 5000);
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

}  // namespace cfg::test
