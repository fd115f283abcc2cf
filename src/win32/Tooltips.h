#pragma once

#include <windows.h>

namespace cfg {

// One tooltip window for all controls, made on first use.
class Tooltips {
 public:
  explicit Tooltips(HINSTANCE instance) : instance_(instance) {}
  ~Tooltips() { Destroy(); }
  Tooltips(const Tooltips&) = delete;
  Tooltips& operator=(const Tooltips&) = delete;

  // Gives the control a tip; setting one again replaces the old.
  void Set(HWND control, const char* text);
  void Destroy();
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR subclassId, DWORD_PTR refData);
  bool EnsureWindow();

  HINSTANCE instance_;
  HWND window_ = nullptr;
};

}  // namespace cfg
