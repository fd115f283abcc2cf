#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cfg::probe {

// What a message box shows.
struct BoxContent {
  std::string title;
  std::string text;
  std::vector<std::string> buttons;  // names (OK, Yes, No, ...) from left to right
  std::string defaultButton;         // "" when none
};

// The visible message box (dialog class "#32770") of the process, nullptr
// when it shows none.
HWND FindBox(DWORD process);

BoxContent ReadBox(HWND box);

// The box's name (OK, Yes, No, ...) for one of its buttons, "" for a window
// that is no button of a message box.
std::string BoxButtonName(HWND window);

// Presses the named button (OK, Cancel, Yes, No, ...) with BM_CLICK and
// waits, bounded, until the box is gone; a failure when the box has no such
// visible button or stays open.
void PressBoxButton(HWND box, const std::string& name);

}  // namespace cfg::probe
