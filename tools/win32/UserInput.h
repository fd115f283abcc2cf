#pragma once

#include <windows.h>

#include <string>

namespace cfg::probe {

// Input as a user makes it, injected with SendInput into the system's input
// queue: it reaches whichever window is under the pointer or has the focus,
// in the configurator's process as in any other.

// Makes a window of the process the foreground window unless one already
// is: the box it shows if there is one, else the given window.
void BringProcessToFront(HWND window, DWORD process);

// Moves the pointer to the screen point, presses and releases the left
// button, with short pauses between the steps as a hand makes them.
void ClickAt(POINT screen);
// ClickAt the middle of the window.
void ClickMiddle(HWND window);

// Moves the pointer to the screen point and turns the wheel by whole
// notches: positive away from the user (a view moves up), negative towards.
void WheelAt(POINT screen, int notches);

// A chord such as "Tab", "Shift+Tab", "Alt+F4", "Enter", "Down", "A", "0x41":
// modifiers down, the key down and up, modifiers up.
void PressChord(const std::string& chord);

}  // namespace cfg::probe
