/*
 * Turns clicks, wheel turns and key chords into single SendInput events, each followed by a pause.
 * Mouse actions first move the pointer and wait until it has arrived, then send their button or
 * wheel events with the same coordinates. Key names are resolved to virtual-key codes before a
 * chord is pressed. Because input goes to whatever has the focus or lies under the pointer,
 * BringProcessToFront has to come before keys meant for the configurator. A refused event or an
 * expired wait raises ProbeFailure, an unknown key name UsageError.
 */
#include "UserInput.h"

#include <cctype>
#include <cstdlib>
#include <vector>

#include "MessageBoxView.h"
#include "ProbeFailure.h"
#include "Waiting.h"

namespace cfg::probe {

namespace {

constexpr DWORD StepPauseMs = 40;
constexpr DWORD ForegroundTimeoutMs = 2000;
constexpr DWORD PointerTimeoutMs = 1000;

void Send(INPUT input) {
  if (SendInput(1, &input, sizeof input) != 1) throw ProbeFailure("SendInput refused the input");
  Sleep(StepPauseMs);
}

INPUT Mouse(DWORD flags, LONG dx = 0, LONG dy = 0) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = dx;
  input.mi.dy = dy;
  input.mi.dwFlags = flags;
  return input;
}

// The scan code is filled in beside the virtual key, for receivers that read it from the key
// message.
INPUT Key(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

// Absolute mouse coordinates run from 0 to 65535 across the screen; round
// up so that the system's scaling back lands on the pixel itself.
LONG Normalised(LONG pixel, int screenSize) {
  // Pixel 100 on a 1920 wide screen gives 3414, and 3414 * 1920 / 65536 is 100 again; rounded
  // down, 3413 would come back as 99. The product is taken in 64 bits because a LONG would
  // overflow from pixel 32768.
  return static_cast<LONG>((static_cast<long long>(pixel) * 65536 + screenSize - 1) / screenSize);
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

struct NamedKey {
  const char* name;
  WORD vk;
};

constexpr NamedKey NamedKeys[] = {
    {"TAB", VK_TAB},       {"ENTER", VK_RETURN},  {"RETURN", VK_RETURN}, {"ESC", VK_ESCAPE},
    {"ESCAPE", VK_ESCAPE}, {"SPACE", VK_SPACE},   {"UP", VK_UP},         {"DOWN", VK_DOWN},
    {"LEFT", VK_LEFT},     {"RIGHT", VK_RIGHT},   {"HOME", VK_HOME},     {"END", VK_END},
    {"PAGEUP", VK_PRIOR},  {"PAGEDOWN", VK_NEXT}, {"BACKSPACE", VK_BACK}, {"DELETE", VK_DELETE},
    {"ALT", VK_MENU},      {"SHIFT", VK_SHIFT},   {"CTRL", VK_CONTROL},  {"CONTROL", VK_CONTROL},
};

// Names are compared in upper case, so "tab" and "Tab" are the same key. An empty name matches no
// form and ends in the usage error.
WORD KeyCode(const std::string& name) {
  const std::string key = Upper(name);
  for (const NamedKey& named : NamedKeys)
    if (key == named.name) return named.vk;
  // The virtual-key codes of letters and digits equal their upper-case ASCII codes. A lone "F" is
  // taken here as the letter, before the function keys are tried.
  if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
    return static_cast<WORD>(key[0]);
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    const int number = std::atoi(key.c_str() + 1);
    // The codes of F1 to F24 are consecutive: "F4" gives VK_F1 + 3.
    if (number >= 1 && number <= 24) return static_cast<WORD>(VK_F1 + number - 1);
  }
  if (key.rfind("0X", 0) == 0 && key.size() > 2) {
    char* end = nullptr;
    const long vk = std::strtol(key.c_str() + 2, &end, 16);
    // The whole rest must be hexadecimal and the code lie in 1 to 255. The prefix test above looks
    // for "0X" because the name is already in upper case.
    if (*end == '\0' && vk > 0 && vk < 256) return static_cast<WORD>(vk);
  }
  throw UsageError("unknown key " + name);
}

// Compares processes rather than windows, so a message box of the configurator counts as well as
// its main window.
bool ForegroundIsOf(DWORD process) {
  HWND foreground = GetForegroundWindow();
  DWORD owner = 0;
  if (foreground) GetWindowThreadProcessId(foreground, &owner);
  return foreground && owner == process;
}

}  // namespace

void BringProcessToFront(HWND window, DWORD process) {
  if (ForegroundIsOf(process)) return;
  HWND box = FindBox(process);
  HWND wanted = box ? box : window;
  SetForegroundWindow(wanted);
  // The result of SetForegroundWindow is not relied on; what decides is whether the process really
  // owns the foreground window before the timeout.
  if (!WaitUntil([&] { return ForegroundIsOf(process); }, ForegroundTimeoutMs))
    throw ProbeFailure("the configurator could not be brought to the foreground");
}

namespace {

// Under Wine the pointer reaches its place a moment after SendInput
// returns; what follows carries the place too, so it cannot land where the
// pointer was before.
constexpr DWORD At = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;

// Scales by the primary screen's size, which is what absolute coordinates refer to without the
// virtual desktop flag.
POINT Normalised(POINT screen) {
  return {Normalised(screen.x, GetSystemMetrics(SM_CXSCREEN)),
          Normalised(screen.y, GetSystemMetrics(SM_CYSCREEN))};
}

void MoveTo(POINT screen) {
  const POINT d = Normalised(screen);
  Send(Mouse(At, d.x, d.y));
  POINT now{};
  // The exact pixel is required, which works only because Normalised rounds up. Polling every 5 ms
  // keeps the usual short wait short.
  if (!WaitUntil([&] { return GetCursorPos(&now) && now.x == screen.x && now.y == screen.y; },
                 PointerTimeoutMs, 5))
    throw ProbeFailure("the pointer stayed at " + std::to_string(now.x) + "," +
                       std::to_string(now.y) + " instead of going to " +
                       std::to_string(screen.x) + "," + std::to_string(screen.y));
}

}  // namespace

void ClickAt(POINT screen) {
  MoveTo(screen);
  const POINT d = Normalised(screen);
  Send(Mouse(At | MOUSEEVENTF_LEFTDOWN, d.x, d.y));
  Send(Mouse(At | MOUSEEVENTF_LEFTUP, d.x, d.y));
}

void WheelAt(POINT screen, int notches) {
  MoveTo(screen);
  const POINT d = Normalised(screen);
  const int step = notches > 0 ? 1 : -1;
  // One event for each notch: -3 sends three events of -WHEEL_DELTA, and 0 only moves the pointer.
  for (int turned = 0; turned != notches; turned += step) {
    INPUT wheel = Mouse(At | MOUSEEVENTF_WHEEL, d.x, d.y);
    wheel.mi.mouseData = static_cast<DWORD>(step * WHEEL_DELTA);
    Send(wheel);
  }
}

void ClickMiddle(HWND window) {
  RECT bounds{};
  if (!GetWindowRect(window, &bounds)) throw ProbeFailure("the window to click is gone");
  // The bounds are in screen coordinates, as ClickAt needs them: edges 100 and 180 give x = 140.
  ClickAt({(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2});
}

void PressChord(const std::string& chord) {
  std::vector<WORD> keys;
  std::size_t start = 0;
  for (;;) {
    const std::size_t plus = chord.find('+', start);
    // All names are resolved before the first key goes down, so a misspelt one throws without
    // leaving a modifier held. For the last name plus is npos, and substr takes the rest.
    keys.push_back(KeyCode(chord.substr(start, plus == std::string::npos ? plus : plus - start)));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  for (WORD vk : keys) Send(Key(vk, false));
  // Released in reverse order, so that in "Shift+Tab" Shift is still down when Tab comes up.
  for (auto vk = keys.rbegin(); vk != keys.rend(); ++vk) Send(Key(*vk, true));
}

}  // namespace cfg::probe
