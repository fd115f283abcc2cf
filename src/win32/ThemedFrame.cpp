#include "win32/ThemedFrame.h"

#include <commctrl.h>
#include <richedit.h>
#include <vsstyle.h>

namespace cfg {

LRESULT ThemedFrameCalcSize(HWND control, VisualStyles& styles, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefSubclassProc(control, WM_NCCALCSIZE, wParam, lParam);
  const ThemeFunctions& theme = styles.Theme();
  if (!wParam || !styles.Active() || !theme.CanDrawFrames()) return result;
  HTHEME data = theme.OpenThemeData(control, L"edit");
  if (!data) return result;
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
  const RECT proposed = params->rgrc[0];
  RECT content{};
  HDC dc = GetDC(control);
  if (SUCCEEDED(theme.GetThemeBackgroundContentRect(data, dc, EP_EDITTEXT, ETS_NORMAL, &proposed,
                                                    &content))) {
    InflateRect(&content, -1, -1);
    params->rgrc[0] = content;
  }
  ReleaseDC(control, dc);
  theme.CloseThemeData(data);
  return WVR_REDRAW;
}

LRESULT PaintThemedFrame(HWND control, VisualStyles& styles, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefSubclassProc(control, WM_NCPAINT, wParam, lParam);
  const ThemeFunctions& theme = styles.Theme();
  if (!styles.Active() || !theme.CanDrawFrames()) return result;
  HTHEME data = theme.OpenThemeData(control, L"edit");
  if (!data) return result;

  RECT window{};
  GetWindowRect(control, &window);
  RECT client{};
  GetClientRect(control, &client);
  MapWindowPoints(control, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -window.left, -window.top);
  OffsetRect(&window, -window.left, -window.top);

  int state = ETS_NORMAL;
  if (!IsWindowEnabled(control))
    state = ETS_DISABLED;
  else if (SendMessageA(control, EM_GETOPTIONS, 0, 0) & ECO_READONLY)
    state = ETS_READONLY;

  HDC dc = GetWindowDC(control);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (theme.IsThemeBackgroundPartiallyTransparent(data, EP_EDITTEXT, state))
    theme.DrawThemeParentBackground(control, dc, &window);
  theme.DrawThemeBackground(data, dc, EP_EDITTEXT, state, &window, nullptr);
  ReleaseDC(control, dc);
  theme.CloseThemeData(data);
  return result;
}

}  // namespace cfg
