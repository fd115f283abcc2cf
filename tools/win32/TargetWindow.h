#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "window/ControlLayout.h"

namespace cfg::probe {

// The configurator's main window, found by its title. Its message boxes
// carry the same title, so a dialog ("#32770") never counts.
class TargetWindow {
 public:
  // nullptr when no such window exists.
  static HWND Find();
  // The window, or a failure when it is not there.
  static TargetWindow Require();

  explicit TargetWindow(HWND window);

  HWND Handle() const { return window_; }
  DWORD Process() const { return process_; }

  // The controls in creation order, checked against the control table
  // (count, class of each kind, the fixed identifiers); a failure otherwise.
  std::vector<HWND> Controls() const;
  HWND Control(const ControlRow& entry) const;

 private:
  HWND window_;
  DWORD process_ = 0;
};

// The control table's row named so, or a usage error.
const ControlRow& RowNamed(const std::string& name);
// The row of a control window, nullptr when it is none of the table's.
const ControlRow* RowOf(const TargetWindow& target, HWND control);

}  // namespace cfg::probe
