#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "window/EventQueue.h"
#include "win32/BrushTable.h"
#include "win32/Handles.h"
#include "win32/Tooltips.h"
#include "win32/VisualStyles.h"
#include "win32/WindowControls.h"

namespace cfg {

inline constexpr WORD TabForwardCommand = 64001;
inline constexpr WORD TabBackwardCommand = 64002;
inline constexpr char ConfiguratorWindowClass[] = "Configurator24L01Window";

// The program's one window: a fixed-size frame at the screen's corner that
// turns its messages into events and moves the focus with Tab.
class ConfiguratorWindow {
 public:
  ConfiguratorWindow(HINSTANCE instance, EventQueue& events);
  // Tooltip window, then the window with its controls, its class, its
  // accelerators, and the events it left waiting.
  ~ConfiguratorWindow();
  ConfiguratorWindow(const ConfiguratorWindow&) = delete;
  ConfiguratorWindow& operator=(const ConfiguratorWindow&) = delete;

  // Registers the class and creates the window, not yet shown; false when
  // it cannot.
  bool Create();
  // Shows the window, once its controls exist.
  void Show();

  HWND Handle() const { return window_; }
  HACCEL Accelerators() const { return accelerators_.get(); }
  WindowControls& Controls() { return *controls_; }
  Tooltips& Tips() { return tooltips_; }
  BrushTable& Brushes() { return brushes_; }
  VisualStyles& Styles() { return styles_; }

  void MoveFocus(bool forward);
  void ShowKeyboardCues();
  void HideKeyboardCues();
  // Either cue hidden (WM_QUERYUISTATE, answered in the process).
  bool KeyboardCuesHidden() const;
  std::vector<HWND> TabStops() const;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnActivate(WPARAM wParam);
  LRESULT OnSize(WPARAM wParam);
  LRESULT OnControlColor(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnSysColorChange(WPARAM wParam, LPARAM lParam);
  LRESULT Raise(EventKind kind, std::int32_t data = 0);

  HINSTANCE instance_;
  EventQueue& events_;
  HICON icon_;
  HCURSOR cursor_;
  bool classRegistered_ = false;
  HWND window_ = nullptr;
  UniqueAccelerators accelerators_;
  BrushTable brushes_;
  VisualStyles styles_;
  std::unique_ptr<WindowControls> controls_;
  Tooltips tooltips_;
  HWND focusAtDeactivation_ = nullptr;
};

}  // namespace cfg
