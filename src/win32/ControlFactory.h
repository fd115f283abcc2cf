#pragma once

#include <windows.h>

#include "window/ControlLayout.h"
#include "win32/VisualStyles.h"

namespace cfg {

// Makes the window of a control of each kind, with the class and styles the
// control table fixes.
class ControlFactory {
 public:
  ControlFactory(HINSTANCE instance, HWND parent, VisualStyles& styles)
      : instance_(instance), parent_(parent), styles_(styles) {}

  // The new child window, not yet given an identifier or font; null when it
  // cannot be created (for the log: when no rich edit library loads).
  HWND CreateWindowOfKind(ControlKind kind, int x, int y, int width, int height,
                          const char* text);

 private:
  HINSTANCE instance_;
  HWND parent_;
  VisualStyles& styles_;
  const char* richEditClass_ = nullptr;
};

// Once the control has its font: sizes the closed list to exactly the height asked for.
void FitDropDownHeight(HWND list, int height);
// Once the log has its subclass and font: lifts the text limit, has the frame
// recalculated and drawn, and asks for change notifications.
void PrepareRichEdit(HWND edit);

}  // namespace cfg
