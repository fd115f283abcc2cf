#pragma once

#include <windows.h>

#include "window/ControlIds.h"
#include "window/ControlLayout.h"
#include "window/Palette.h"

namespace cfg {

// What the window keeps of one of its controls.
struct ControlRecord {
  ControlId id;
  HWND handle;
  ControlKind kind;
  Color textColor = NoColor;
  Color background = NoColor;
  HBRUSH brush = nullptr;  // static text and edit: the shared brush of the background
  bool destroyed = false;  // being destroyed: no longer found by identifier
};

}  // namespace cfg
