#pragma once

#include <windows.h>

#include <optional>

#include "window/Palette.h"
#include "win32/BrushTable.h"
#include "win32/ControlRecord.h"

namespace cfg {

// The text and background colours of the window's controls: static text and
// the readout draw with a shared brush the window answers with; the log keeps
// its colours in the control; buttons and lists keep the system's.
class ControlColors {
 public:
  explicit ControlColors(BrushTable& brushes) : brushes_(brushes) {}

  void Set(ControlRecord& record, ColorKind kind, Color color);
  // WM_CTLCOLORSTATIC / WM_CTLCOLOREDIT for the control: the brush to answer
  // with, or none for the default processing.
  std::optional<LRESULT> Answer(UINT message, const ControlRecord& record, HDC dc);
  // The log's text colour again, after something reset its character format.
  void ApplyRichEditTextColor(const ControlRecord& record);
  // The control goes: its share of the background brush goes with it.
  void Release(ControlRecord& record);

 private:
  BrushTable& brushes_;
};

}  // namespace cfg
