#include "win32/PlatformPreparation.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

namespace cfg {

namespace {

void InitialiseCommonControls() {
  INITCOMMONCONTROLSEX init{};
  init.dwSize = sizeof init;
  init.dwICC = ICC_TAB_CLASSES | ICC_HOTKEY_CLASS | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
               ICC_INTERNET_CLASSES;
  static_assert((ICC_TAB_CLASSES | ICC_HOTKEY_CLASS | ICC_DATE_CLASSES | ICC_USEREX_CLASSES |
                 ICC_INTERNET_CLASSES) == 0xB48);
  InitCommonControlsEx(&init);
}

}  // namespace

void PrepareWindowsPlatform() {
  InitialiseCommonControls();  // control support
  InitialiseCommonControls();  // message-box support asks for the same classes
  CoInitialize(nullptr);       // lasts until the process ends
}

}  // namespace cfg
