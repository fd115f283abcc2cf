#pragma once

#include <windows.h>
#include <uxtheme.h>

namespace cfg {

// The theme functions, looked up by name: uxtheme.dll is optional.
struct ThemeFunctions {
  BOOL(WINAPI* IsAppThemed)() = nullptr;
  HTHEME(WINAPI* OpenThemeData)(HWND, LPCWSTR) = nullptr;
  HRESULT(WINAPI* CloseThemeData)(HTHEME) = nullptr;
  HRESULT(WINAPI* GetThemeBackgroundContentRect)(HTHEME, HDC, int, int, LPCRECT, LPRECT) = nullptr;
  BOOL(WINAPI* IsThemeBackgroundPartiallyTransparent)(HTHEME, int, int) = nullptr;
  HRESULT(WINAPI* DrawThemeParentBackground)(HWND, HDC, const RECT*) = nullptr;
  HRESULT(WINAPI* DrawThemeBackground)(HTHEME, HDC, int, int, const RECT*, const RECT*) = nullptr;

  bool CanDrawFrames() const {
    return OpenThemeData && CloseThemeData && GetThemeBackgroundContentRect &&
           IsThemeBackgroundPartiallyTransparent && DrawThemeParentBackground &&
           DrawThemeBackground;
  }
};

// The common controls' version as major << 16 | minor; 1 when the library
// has no DllGetVersion, 0 when it cannot be loaded.
DWORD CommonControlsVersion();

// Whether controls are drawn with visual styles: the application is themed
// and the common controls are version 6.0 or later. Decided once and kept.
class VisualStyles {
 public:
  bool Active();
  // Forces the decision, for a window built as it would be on the other kind of system.
  void Force(bool active) { decided_ = true; active_ = active; }
  const ThemeFunctions& Theme();

 private:
  void LoadTheme();

  bool decided_ = false;
  bool active_ = false;
  bool themeLoaded_ = false;
  ThemeFunctions theme_;
};

}  // namespace cfg
