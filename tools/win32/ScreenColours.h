#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace cfg::probe {

// Colours as the screen shows them: read from the screen's device context,
// so a control must not be covered (for instance by a message box) while it
// is sampled.

// "r,g,b"
std::string FormatColour(COLORREF colour);

// The point (x, y) of the control's client area; a failure outside it.
COLORREF ControlPixel(HWND control, int x, int y);

// The colour seen most often on the control's right and bottom inner edges,
// one pixel inside the client area: a left-aligned text leaves them to the
// background, so this is the background colour.
COLORREF BackgroundColour(HWND control);

// The colour seen most often in the client area apart from the background:
// the solid core of the text's strokes. None when only the background shows.
std::optional<COLORREF> InkColour(HWND control);

}  // namespace cfg::probe
