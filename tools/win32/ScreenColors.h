#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace cfg::probe {

// Colors as the screen shows them: read from the screen's device context,
// so a control must not be covered (for instance by a message box) while it
// is sampled.

// "r,g,b"
std::string FormatColor(COLORREF color);

// The point (x, y) of the control's client area; a failure outside it.
COLORREF ControlPixel(HWND control, int x, int y);

// The color seen most often on the control's right and bottom inner edges,
// one pixel inside the client area: a left-aligned text leaves them to the
// background, so this is the background color.
COLORREF BackgroundColor(HWND control);

// The color seen most often in the client area apart from the background:
// the solid core of the text's strokes. None when only the background shows.
std::optional<COLORREF> InkColor(HWND control);

}  // namespace cfg::probe
