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
  explicit Win32Display(WindowControls& controls, LogBound logBound = DefaultLogBound);
  ~Win32Display() override;
  Win32Display(const Win32Display&) = delete;
  Win32Display& operator=(const Win32Display&) = delete;

  void SetText(ControlId control, const std::string& text) override;
  std::string GetText(ControlId control) override;
  void AddItem(ControlId control, int position, const std::string& text) override;
  void ClearItems(ControlId control) override;
  void SelectItem(ControlId control, int index) override;
  void SetColor(ControlId control, ColorKind kind, Color color) override;

 private:
  // The log's waiting lines into the rich edit before its text is read.
  void FlushLog(HWND log);
  // Before the log paints: its waiting lines go in, unless the user's keys
  // or buttons wait; then the paint waits behind them (false).
  bool BeforeLogPaint(HWND log);

  WindowControls& controls_;
  LogBoxWriter log_;
};

}  // namespace cfg
