#include "BoxWatcher.h"

#include <atomic>
#include <thread>

namespace cfg::test {
namespace {

constexpr DWORD AppearTimeoutMs = 5000;
constexpr DWORD CloseTimeoutMs = 3000;

bool IsVisibleDialog(HWND window) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32770" && IsWindowVisible(window);
}

BOOL CALLBACK KeepDialog(HWND window, LPARAM found) {
  if (!IsVisibleDialog(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(5);
  }
  return true;
}

void PostButtonClick(HWND box, int id) {
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
}

// A real key press: it reaches the box through the input queue and the
// dialog's keyboard handling, like the user's Enter.
void PressEnterKey() {
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_RETURN;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
}

void Give(HWND box, Answer answer) {
  switch (answer) {
    case Answer::ClickOk: PostButtonClick(box, IDOK); break;
    case Answer::ClickYes: PostButtonClick(box, IDYES); break;
    case Answer::ClickNo: PostButtonClick(box, IDNO); break;
    case Answer::PressEnter: PressEnterKey(); break;
  }
}

void ForceClose(HWND box) {
  WaitUntil([box] {
    for (int id : {IDOK, IDCANCEL, IDNO}) PostButtonClick(box, id);
    Sleep(50);
    return !IsWindow(box);
  }, CloseTimeoutMs);
}

bool IsStatic(HWND window) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "Static";
}

// The icon is a static control too, but without text.
BOOL CALLBACK KeepStaticText(HWND child, LPARAM out) {
  if (!IsStatic(child) || GetWindowTextLengthA(child) == 0) return TRUE;
  *reinterpret_cast<std::string*>(out) = WindowText(child);
  return FALSE;
}

BOOL CALLBACK KeepShownIcon(HWND child, LPARAM out) {
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (!IsStatic(child) || (style & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(child)) {
    return TRUE;
  }
  *reinterpret_cast<HICON*>(out) = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
  return FALSE;
}

}  // namespace

HWND FindMessageBox(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(thread, KeepDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

BoxSighting WatchBox(const std::function<void()>& show,
                     const std::function<void(HWND box)>& inspect, Answer answer) {
  const DWORD thread = GetCurrentThreadId();
  std::atomic<bool> returned{false};
  BoxSighting sighting;
  std::thread watcher([&] {
    HWND box = nullptr;
    sighting.seen = WaitUntil([&] { return returned || (box = FindMessageBox(thread)); },
                              AppearTimeoutMs) && box != nullptr;
    if (!sighting.seen) return;
    inspect(box);
    Give(box, answer);
    sighting.answeredAsAsked = WaitUntil([box] { return !IsWindow(box); }, CloseTimeoutMs);
    if (!sighting.answeredAsAsked) ForceClose(box);
  });
  show();
  returned = true;
  watcher.join();
  return sighting;
}

std::string WindowText(HWND window) {
  char text[512] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

std::string MessageText(HWND box) {
  std::string message;
  EnumChildWindows(box, KeepStaticText, reinterpret_cast<LPARAM>(&message));
  return message;
}

HICON ShownIcon(HWND box) {
  HICON icon = nullptr;
  EnumChildWindows(box, KeepShownIcon, reinterpret_cast<LPARAM>(&icon));
  return icon;
}

}  // namespace cfg::test
