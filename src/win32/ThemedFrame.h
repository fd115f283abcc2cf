#pragma once

#include <windows.h>

#include "win32/VisualStyles.h"

namespace cfg {

// The log's frame in the visual style's edit look, which the rich edit does
// not draw by itself. Both run inside the control's subclass, for
// WM_NCCALCSIZE and WM_NCPAINT, and pass the message on first; without
// visual styles they leave the default frame alone.
LRESULT ThemedFrameCalcSize(HWND control, VisualStyles& styles, WPARAM wParam, LPARAM lParam);
LRESULT PaintThemedFrame(HWND control, VisualStyles& styles, WPARAM wParam, LPARAM lParam);

}  // namespace cfg
