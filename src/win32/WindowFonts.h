#pragma once

#include <windows.h>

#include "window/ControlLayout.h"
#include "win32/Handles.h"

namespace cfg {

// A character height (negative) for a size in points at the given dots per inch.
int FontHeightForPoints(int points, int dotsPerInch);

// A font of the face at the DPI of the screen DC; null when there is no DC or
// the font cannot be had. A face that is not installed is mapped by the platform.
UniqueFont CreatePointFont(HDC screen, const char* face, int points, bool bold);

// The three fonts of the window, created before it and deleted after it.
struct WindowFonts {
  static WindowFonts Load();
  // The font for a control; DEFAULT_GUI_FONT for controls given no font of their own.
  HFONT For(ControlFont font) const;

  UniqueFont button;
  UniqueFont label;
  UniqueFont readout;
};

}  // namespace cfg
