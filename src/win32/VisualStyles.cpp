#include "win32/VisualStyles.h"

#include <shlwapi.h>

namespace cfg {

namespace {

template <typename Function>
void Lookup(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

DWORD CommonControlsVersion() {
  HMODULE comctl = LoadLibraryA("COMCTL32.DLL");
  if (!comctl) return 0;
  DLLGETVERSIONPROC getVersion = nullptr;
  Lookup(comctl, "DllGetVersion", getVersion);
  DWORD version = 1;
  DLLVERSIONINFO info{};
  info.cbSize = sizeof info;
  if (getVersion && SUCCEEDED(getVersion(&info)))
    version = (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
  FreeLibrary(comctl);
  return version;
}

void VisualStyles::LoadTheme() {
  if (themeLoaded_) return;
  themeLoaded_ = true;
  // Kept loaded for the life of the process: the log's frame draws with it.
  HMODULE uxtheme = LoadLibraryA("uxtheme.dll");
  if (!uxtheme) return;
  Lookup(uxtheme, "IsAppThemed", theme_.IsAppThemed);
  Lookup(uxtheme, "OpenThemeData", theme_.OpenThemeData);
  Lookup(uxtheme, "CloseThemeData", theme_.CloseThemeData);
  Lookup(uxtheme, "GetThemeBackgroundContentRect", theme_.GetThemeBackgroundContentRect);
  Lookup(uxtheme, "IsThemeBackgroundPartiallyTransparent",
         theme_.IsThemeBackgroundPartiallyTransparent);
  Lookup(uxtheme, "DrawThemeParentBackground", theme_.DrawThemeParentBackground);
  Lookup(uxtheme, "DrawThemeBackground", theme_.DrawThemeBackground);
}

bool VisualStyles::Active() {
  if (!decided_) {
    LoadTheme();
    decided_ = true;
    active_ = theme_.IsAppThemed && theme_.IsAppThemed() && CommonControlsVersion() >= 0x60000;
  }
  return active_;
}

const ThemeFunctions& VisualStyles::Theme() {
  LoadTheme();
  return theme_;
}

}  // namespace cfg
