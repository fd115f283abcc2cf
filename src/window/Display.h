#pragma once

#include <string>

#include "window/ControlIds.h"
#include "window/Palette.h"

namespace cfg {

// The only way the sensor logic reads or changes the window. Texts are
// single-byte Windows-1251. None of these raises a control event, and an
// identifier that names no control makes every operation do nothing.
class Display {
 public:
  virtual ~Display() = default;

  // Static text, edit, button: shows exactly the text. Drop-down list: ""
  // selects nothing; otherwise the first item whose whole text matches,
  // ignoring case, is selected; no match keeps the selection.
  virtual void SetText(ControlId control, const std::string& text) = 0;
  // Drop-down list: the selected item's text, "" when none; others: the text.
  virtual std::string GetText(ControlId control) = 0;
  // Drop-down list at -1: appends. LogBox at 0: the text becomes the first line.
  virtual void AddItem(ControlId control, int position, const std::string& text) = 0;
  virtual void ClearItems(ControlId control) = 0;
  // Drop-down list: selects the zero-based index; -1 selects none.
  virtual void SelectItem(ControlId control, int index) = 0;
  virtual void SetColor(ControlId control, ColorKind kind, Color color) = 0;
};

}  // namespace cfg
