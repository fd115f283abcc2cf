#include "win32/Tooltips.h"

#include <commctrl.h>


namespace cfg {

namespace {

constexpr UINT ToolInfoSize = 48;  // TOOLINFOA in full, lpReserved included
static_assert(sizeof(TOOLINFOA) == ToolInfoSize);

TOOLINFOA ToolFor(HWND control, const char* text) {
  TOOLINFOA tool{};
  tool.cbSize = ToolInfoSize;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = GetParent(control);
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(text);
  return tool;
}

}  // namespace

bool Tooltips::EnsureWindow() {
  if (window_) return true;
  window_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                            WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr);
  if (!window_) return false;
  SetWindowSubclass(window_, Subclass, 0, 0);
  return true;
}

void Tooltips::Set(HWND control, const char* text) {
  if (!control || !text || !EnsureWindow()) return;
  TOOLINFOA tool = ToolFor(control, text);
  SendMessageA(window_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageA(window_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tooltips::Destroy() {
  if (!window_) return;
  DestroyWindow(window_);
  window_ = nullptr;
}

LRESULT CALLBACK Tooltips::Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR) {
  // A tip that paints under another topmost window would be hidden: raise it first.
  if (message == WM_PAINT)
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, Subclass, 0);
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace cfg
