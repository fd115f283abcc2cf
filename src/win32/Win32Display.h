#pragma once

#include "window/Display.h"
#include "window/EventQueue.h"
#include "win32/LogBoxWriter.h"
#include "win32/WindowControls.h"

namespace cfg {

// The display operations on the real controls. The program's own changes
// run with event recording suppressed, so none comes back as a control event.
class Win32Display : public Display {
 public:
  explicit Win32Display(WindowControls& controls, LogBound logBound = DefaultLogBound)
      : controls_(controls), log_(logBound) {}

  void SetText(ControlId control, const std::string& text) override;
  std::string GetText(ControlId control) override;
  void AddItem(ControlId control, int position, const std::string& text) override;
  void ClearItems(ControlId control) override;
  void SelectItem(ControlId control, int index) override;
  void SetColor(ControlId control, ColorKind kind, Color color) override;

 private:
  WindowControls& controls_;
  LogBoxWriter log_;
};

}  // namespace cfg
