/*
 * Runs the main window, whose messages become events in the shared queue, go on to the child
 * controls or move the focus. Create has to succeed before the controls are used, because it
 * builds the object that holds them once the window exists. Procedure finds the C++ object through
 * the window's user data and hands the message to OnMessage. Events carry the window's handle, by
 * which the destructor discards those still waiting.
 */
#include "win32/ConfiguratorWindow.h"

#include <algorithm>

#include "window/ControlLayout.h"

namespace cfg {

namespace {

constexpr DWORD WindowStyle = WS_CAPTION | WS_SYSMENU;
static_assert(WindowStyle == 0xC80000);  // the fixed frame's style value: no resizing, no maximise
constexpr WPARAM BothCues = UISF_HIDEFOCUS | UISF_HIDEACCEL;

// EnumChildWindows also reports children of children, so the parent test keeps direct children
// only. Returning TRUE continues the enumeration after a window that was left out.
BOOL CALLBACK CollectTabStop(HWND child, LPARAM lParam) {
  auto* stops = reinterpret_cast<std::pair<HWND, std::vector<HWND>>*>(lParam);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (GetParent(child) == stops->first && IsWindowEnabled(child) && IsWindowVisible(child) &&
      (style & WS_TABSTOP))
    stops->second.push_back(child);
  return TRUE;
}

}  // namespace

ConfiguratorWindow::ConfiguratorWindow(HINSTANCE instance, EventQueue& events)
    : instance_(instance),
      events_(events),
      icon_(LoadIconA(instance, MAKEINTRESOURCEA(1))),
      cursor_(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW))),
      tooltips_(instance) {}

ConfiguratorWindow::~ConfiguratorWindow() {
  tooltips_.Destroy();
  if (window_) {
    // Messages sent during the destruction can still reach controls_, so that object is released
    // afterwards. Discarding the events second also catches those raised while the window goes.
    // The class can be unregistered only once its window no longer exists.
    DestroyWindow(window_);
    events_.DiscardWindowEvents(reinterpret_cast<std::uintptr_t>(window_));
  }
  controls_.reset();
  if (classRegistered_) UnregisterClassA(ConfiguratorWindowClass, instance_);
  accelerators_.reset();
}

bool ConfiguratorWindow::Create() {
  WNDCLASSA windowClass{};
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance_;
  windowClass.hIcon = icon_;
  windowClass.hCursor = cursor_;
  // Windows accepts a system color index plus one in place of a brush handle, so there is no brush
  // here to delete.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = ConfiguratorWindowClass;
  classRegistered_ = RegisterClassA(&windowClass) != 0;
  if (!classRegistered_) return false;

  // The client area is exactly the layout's size whatever the caption and borders.
  RECT outer{0, 0, ClientWidth, ClientHeight};
  AdjustWindowRectEx(&outer, WindowStyle, FALSE, 0);
  // The adjusted rectangle starts at negative coordinates, so the outer size is a difference: a
  // 100 by 50 client area with 3-pixel borders and a 22-pixel caption gives (-3, -25) to (103,
  // 53), which is 106 by 78. The last argument carries this object to WM_NCCREATE.
  window_ = CreateWindowExA(0, ConfiguratorWindowClass, WindowTitle, WindowStyle, 0, 0,
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            instance_, this);
  if (!window_) {
    UnregisterClassA(ConfiguratorWindowClass, instance_);
    classRegistered_ = false;
    return false;
  }
  // Messages that arrive while CreateWindowExA runs come before this line, which is why the
  // handlers test controls_ for null.
  controls_ = std::make_unique<WindowControls>(instance_, window_, events_, brushes_, styles_);

  // Once translated, these keys arrive as WM_COMMAND with a zero lParam, and OnCommand moves the
  // focus.
  ACCEL keys[] = {{FVIRTKEY | FNOINVERT, VK_TAB, TabForwardCommand},
                  {FVIRTKEY | FNOINVERT | FSHIFT, VK_TAB, TabBackwardCommand}};
  accelerators_.reset(CreateAcceleratorTableA(keys, 2));
  return true;
}

void ConfiguratorWindow::Show() { ShowWindow(window_, SW_SHOWNORMAL); }

LRESULT CALLBACK ConfiguratorWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<ConfiguratorWindow*>(
        reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    // CreateWindowExA has not returned yet, but OnMessage already needs window_ for the default
    // processing of the creation messages.
    self->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<ConfiguratorWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  // There is no object before WM_NCCREATE stores it, nor after WM_NCDESTROY has cleared it.
  if (!self) return DefWindowProcA(window, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
}

LRESULT ConfiguratorWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_CLOSE: return Raise(EventKind::CloseEvent);  // destroyed only at shutdown
    case WM_ACTIVATE: return OnActivate(wParam);
    case WM_MOVE: return Raise(EventKind::Move);
    case WM_SIZE: return OnSize(wParam);
    case WM_ERASEBKGND:
      // The event comes in addition to the default processing, which still has to fill the
      // background with the class brush.
      Raise(EventKind::Repaint);
      return DefWindowProcA(window_, message, wParam, lParam);
    case WM_TIMER: return Raise(EventKind::Timer, static_cast<std::int32_t>(wParam));
    case WM_LBUTTONUP: return Raise(EventKind::LeftClick);
    case WM_LBUTTONDBLCLK: return Raise(EventKind::LeftDoubleClick);
    case WM_RBUTTONUP: return Raise(EventKind::RightClick);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT: return OnControlColor(message, wParam, lParam);
    case WM_SYSCOLORCHANGE: return OnSysColorChange(wParam, lParam);
    case WM_PARENTNOTIFY:
      // Only some notifications carry a child's handle in lParam; mouse clicks carry coordinates
      // there, so the low word is tested before the cast.
      if (LOWORD(wParam) == WM_DESTROY && controls_)
        controls_->ControlDestroyed(reinterpret_cast<HWND>(lParam));
      break;
    case WM_NCDESTROY:
      SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
      break;
    default: break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

// Returns 0, the answer for a processed message, so that a handler can end with this call.
LRESULT ConfiguratorWindow::Raise(EventKind kind, std::int32_t data) {
  events_.Add({kind, data, reinterpret_cast<std::uintptr_t>(window_), 0});
  return 0;
}

LRESULT ConfiguratorWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A notification from a control has its handle in lParam; for menu and accelerator commands
  // lParam is zero.
  if (lParam) {
    if (controls_) controls_->RouteCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    return 0;
  }
  switch (LOWORD(wParam)) {
    case TabForwardCommand: MoveFocus(true); return 0;
    case TabBackwardCommand: MoveFocus(false); return 0;
    default: return Raise(EventKind::Menu, LOWORD(wParam));
  }
}

LRESULT ConfiguratorWindow::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    // Remembers the focus only if it is on a child, so that activation can put it back.
    focusAtDeactivation_ = focus && IsChild(window_, focus) ? focus : nullptr;
    HideKeyboardCues();
    Raise(EventKind::Deactivate);
  } else {
    // The remembered control may have been destroyed while the window was inactive. Default
    // processing is skipped for this message, as it would put the focus on the frame itself.
    if (focusAtDeactivation_ && IsWindow(focusAtDeactivation_)) SetFocus(focusAtDeactivation_);
    Raise(EventKind::Activate);
  }
  return 1;
}

LRESULT ConfiguratorWindow::OnSize(WPARAM wParam) {
  switch (wParam) {
    case SIZE_MINIMIZED: return Raise(EventKind::Minimize);
    case SIZE_MAXIMIZED: return Raise(EventKind::Maximize);
    case SIZE_RESTORED: return Raise(EventKind::Restore);
    default: return Raise(EventKind::Size);
  }
}

LRESULT ConfiguratorWindow::OnControlColor(UINT message, WPARAM wParam, LPARAM lParam) {
  if (controls_)
    if (auto answer = controls_->AnswerColor(message, reinterpret_cast<HWND>(lParam),
                                              reinterpret_cast<HDC>(wParam)))
      return *answer;
  return DefWindowProcA(window_, message, wParam, lParam);
}

LRESULT ConfiguratorWindow::OnSysColorChange(WPARAM wParam, LPARAM lParam) {
  // Windows sends this message to top-level windows only, so the children get it from here.
  if (controls_)
    for (HWND control : controls_->Handles()) SendMessageA(control, WM_SYSCOLORCHANGE, wParam, lParam);
  return DefWindowProcA(window_, WM_SYSCOLORCHANGE, wParam, lParam);
}

std::vector<HWND> ConfiguratorWindow::TabStops() const {
  std::pair<HWND, std::vector<HWND>> stops{window_, {}};
  EnumChildWindows(window_, CollectTabStop, reinterpret_cast<LPARAM>(&stops));
  return stops.second;
}

// Tab wraps at both ends: with stops A, B and C, forward from C gives A and backward from A gives
// C. With no child focused, forward starts at the first stop and backward at the last. From a
// child that is not a tab stop, forward leaves the focus alone and backward goes to the last stop.
void ConfiguratorWindow::MoveFocus(bool forward) {
  const std::vector<HWND> stops = TabStops();
  if (stops.empty()) return;
  HWND focus = GetFocus();
  const bool controlHasFocus = focus && IsChild(window_, focus);
  const auto at = std::find(stops.begin(), stops.end(), focus);
  HWND next = nullptr;
  if (forward) {
    if (!controlHasFocus)
      next = stops.front();
    else if (at != stops.end())
      next = (at + 1 == stops.end()) ? stops.front() : *(at + 1);
  } else {
    if (!controlHasFocus || at == stops.end())
      next = stops.back();
    else
      next = (at == stops.begin()) ? stops.back() : *(at - 1);
  }
  if (next) SetFocus(next);
}

bool ConfiguratorWindow::KeyboardCuesHidden() const {
  return (SendMessageA(window_, WM_QUERYUISTATE, 0, 0) & BothCues) != 0;
}

void ConfiguratorWindow::ShowKeyboardCues() {
  if (KeyboardCuesHidden()) SendMessageA(window_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, BothCues), 0);
}

void ConfiguratorWindow::HideKeyboardCues() {
  const LRESULT hidden = SendMessageA(window_, WM_QUERYUISTATE, 0, 0);
  // Both bits must be set before the message can be spared: with only the accelerator cue hidden
  // the state is 2, not 3, so it is sent. KeyboardCuesHidden is already true at 2, so
  // ShowKeyboardCues acts there too.
  if ((hidden & BothCues) != BothCues)
    SendMessageA(window_, WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, BothCues), 0);
}

}  // namespace cfg
