// bench-stamp: time stamps of what a window shows, for tools/bench-wine.sh.
// It runs beside the measured program in the same Wine prefix, reads one
// command a line from stdin and answers one line each on stdout, with times
// in nanoseconds of the real-time clock (bash's $EPOCHREALTIME, in ns).
// Every wait polls about once a millisecond and is bounded.
//
//   now                               now NS
//   shown CLASS MS                    shown NS, then idle NS: the top-level
//                                     window of that class visible, then its
//                                     process waiting for input
//   centre CLASS CONTROL              centre X Y: screen point of a control's middle
//   wait-text CLASS CONTROL HEX MS    text NS: WM_GETTEXT gives the UTF-8 text in HEX
//   cursor-at X Y MS                  cursor NS: the system knows the pointer there
//   close CLASS MS                    closed NS: WM_CLOSE posted, the window gone
//   move X Y                          moved NS: the pointer sent there (SendInput)
//   press                             press NS: a left press and release at the
//                                     pointer in one SendInput, NS read just before
//   hide-cues CLASS                   hidden NS: the window's focus and accelerator
//                                     cues hidden, as a deactivation leaves them
//   quit
// CONTROL is a name of the configurator's control table or #N, the Nth
// direct child in creation order. A failure answers "fail REASON".
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "window/ControlLayout.h"
#include "WallClock.h"

namespace {

using cfg::bench::WallClockNs;

struct Failure {
  std::string reason;
};

void Answer(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

template <typename Condition>
bool PollUntil(Condition condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(1);
  }
  return true;
}

HWND RequireWindow(const std::string& className) {
  HWND window = FindWindowA(className.c_str(), nullptr);
  if (!window) throw Failure{"no window of class " + className};
  return window;
}

BOOL CALLBACK KeepChild(HWND child, LPARAM lParam) {
  reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(child);
  return TRUE;
}

HWND RequireControl(HWND window, const std::string& name) {
  std::size_t index = 0;
  if (!name.empty() && name[0] == '#') {
    index = std::stoul(name.substr(1));
  } else {
    while (index < cfg::ControlTable.size() && name != cfg::ControlTable[index].name) ++index;
    if (index == cfg::ControlTable.size()) throw Failure{"no control named " + name};
  }
  std::vector<HWND> children;
  EnumChildWindows(window, KeepChild, reinterpret_cast<LPARAM>(&children));
  std::vector<HWND> direct;
  for (HWND child : children)
    if (GetParent(child) == window) direct.push_back(child);
  if (index >= direct.size()) throw Failure{"the window has no control " + name};
  return direct[index];
}

std::wstring Utf8Hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  std::wstring wide(bytes.size(), L'\0');
  const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()),
                                         wide.data(), static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return wide;
}

std::wstring TextOf(HWND control) {
  wchar_t buffer[512] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer),
                           SMTO_ABORTIFHUNG, 2000, &copied))
    return L"\x1";  // no answer: never equal to a wanted text
  return std::wstring(buffer, copied);
}

void Shown(std::istringstream& in) {
  std::string className;
  DWORD ms = 10000;
  in >> className >> ms;
  HWND window = nullptr;
  const bool visible = PollUntil(
      [&] {
        window = FindWindowA(className.c_str(), nullptr);
        return window && IsWindowVisible(window);
      },
      ms);
  const auto shown = WallClockNs();
  if (!visible) throw Failure{"no visible window of class " + className};
  Answer("shown " + std::to_string(shown));
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, process);
  if (!handle) throw Failure{"the window's process cannot be opened"};
  const DWORD idle = WaitForInputIdle(handle, ms);
  const auto idleAt = WallClockNs();
  CloseHandle(handle);
  if (idle != 0) throw Failure{"the process did not become idle"};
  Answer("idle " + std::to_string(idleAt));
}

void Centre(std::istringstream& in) {
  std::string className, name;
  in >> className >> name;
  HWND control = RequireControl(RequireWindow(className), name);
  RECT bounds{};
  GetWindowRect(control, &bounds);
  Answer("centre " + std::to_string((bounds.left + bounds.right) / 2) + " " +
         std::to_string((bounds.top + bounds.bottom) / 2));
}

void WaitText(std::istringstream& in) {
  std::string className, name, hex;
  DWORD ms = 5000;
  in >> className >> name >> hex >> ms;
  HWND control = RequireControl(RequireWindow(className), name);
  const std::wstring wanted = Utf8Hex(hex);
  if (!PollUntil([&] { return TextOf(control) == wanted; }, ms))
    throw Failure{"the text did not come"};
  Answer("text " + std::to_string(WallClockNs()));
}

void CursorAt(std::istringstream& in) {
  POINT wanted{};
  DWORD ms = 2000;
  in >> wanted.x >> wanted.y >> ms;
  POINT at{};
  if (!PollUntil([&] { return GetCursorPos(&at) && at.x == wanted.x && at.y == wanted.y; }, ms))
    throw Failure{"the pointer is at " + std::to_string(at.x) + " " + std::to_string(at.y)};
  Answer("cursor " + std::to_string(WallClockNs()));
}

// Absolute mouse coordinates run from 0 to 65535 across the screen; rounded
// up so that scaling back lands on the pixel itself.
LONG Normalised(LONG pixel, int screenSize) {
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + screenSize - 1) / screenSize);
}

INPUT Mouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  return input;
}

void Move(std::istringstream& in) {
  LONG x = 0, y = 0;
  in >> x >> y;
  INPUT move = Mouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                     Normalised(x, GetSystemMetrics(SM_CXSCREEN)),
                     Normalised(y, GetSystemMetrics(SM_CYSCREEN)));
  if (SendInput(1, &move, sizeof move) != 1) throw Failure{"SendInput refused the move"};
  Answer("moved " + std::to_string(WallClockNs()));
}

// One injector for every click of a run, so no process start lies between
// the stamp and the input.
void Press() {
  INPUT click[] = {Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)};
  const auto at = WallClockNs();
  if (SendInput(2, click, sizeof click[0]) != 2) throw Failure{"SendInput refused the click"};
  Answer("press " + std::to_string(at));
}

void HideCues(std::istringstream& in) {
  std::string className;
  in >> className;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(RequireWindow(className), WM_UPDATEUISTATE,
                           MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0,
                           SMTO_ABORTIFHUNG, 2000, &result))
    throw Failure{"the window did not answer"};
  Answer("hidden " + std::to_string(WallClockNs()));
}

void Close(std::istringstream& in) {
  std::string className;
  DWORD ms = 5000;
  in >> className >> ms;
  PostMessageA(RequireWindow(className), WM_CLOSE, 0, 0);
  if (!PollUntil([&] { return FindWindowA(className.c_str(), nullptr) == nullptr; }, ms))
    throw Failure{"the window is still there"};
  Answer("closed " + std::to_string(WallClockNs()));
}

}  // namespace

int main() {
  timeBeginPeriod(1);  // Sleep(1) sleeps about 1 ms rather than a 15.6 ms tick
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string command;
    in >> command;
    try {
      if (command == "now") Answer("now " + std::to_string(WallClockNs()));
      else if (command == "shown") Shown(in);
      else if (command == "centre") Centre(in);
      else if (command == "wait-text") WaitText(in);
      else if (command == "cursor-at") CursorAt(in);
      else if (command == "close") Close(in);
      else if (command == "move") Move(in);
      else if (command == "press") Press();
      else if (command == "hide-cues") HideCues(in);
      else if (command == "quit") break;
      else if (!command.empty()) Answer("fail unknown command " + command);
    } catch (const Failure& failure) {
      Answer("fail " + failure.reason);
    } catch (const std::exception& error) {
      Answer(std::string("fail ") + error.what());
    }
  }
  return 0;
}
