#include "win32/ControlRegistry.h"

#include <commctrl.h>
#include <richedit.h>
#include <vsstyle.h>

#include <algorithm>

#include "window/SuppressedEvents.h"

namespace cfg {

namespace {

struct KindClass {
  const char* className;
  DWORD exStyle;
  DWORD style;
};

constexpr DWORD PushButtonStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD DropDownStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP | CBS_DROPDOWNLIST;
constexpr DWORD StaticStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
constexpr DWORD EditStyle =
    WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL | ES_READONLY;
constexpr DWORD RichEditStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                                ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL |
                                ES_WANTRETURN | ES_READONLY;
// The style values that the control table fixes, as numbers: the flags above
// must add up to exactly these.
static_assert(PushButtonStyle == 0x50030000 && DropDownStyle == 0x50A30003 &&
              StaticStyle == 0x50020080 && EditStyle == 0x50030880 &&
              RichEditStyle == 0x503119C4);

constexpr int DropDownFieldHeight = 15;
constexpr int UnthemedDropDownHeight = 350;
constexpr int ThemedDropDownExtra = 30;

// The readout and the log are the only controls with a subclass of ours:
// every message to a subclassed control passes the common controls' chain,
// which costs a window-property lookup (a Wine server call) per message.
bool IsSubclassed(ControlKind kind) {
  return kind == ControlKind::ReadOnlyEdit || kind == ControlKind::ReadOnlyRichEdit;
}

// RICHED20.DLL when it loads, else the older RICHED32.DLL; kept loaded.
const char* LoadRichEditClass() {
  if (LoadLibraryA("RICHED20.DLL")) return "RichEdit20A";
  if (LoadLibraryA("RICHED32.DLL")) return "RichEdit";
  return nullptr;
}

}  // namespace

ControlRegistry::~ControlRegistry() {
  // Controls still alive lose their subclass first, so their destruction
  // later never reaches a registry that is gone.
  for (auto& record : records_) {
    if (IsSubclassed(record->kind) && !record->destroyed)
      RemoveWindowSubclass(record->handle, Subclass, 0);
    if (record->brush) brushes_.Release(record->background);
  }
}

ControlId ControlRegistry::Create(ControlKind kind, ControlId fixedId, int x, int y, int width,
                                  int height, const char* text, HFONT font) {
  if (kind == ControlKind::ReadOnlyRichEdit) {
    // Nothing the rich edit sends while it is built is an event of the user's.
    SuppressedEvents quiet(events_);
    HWND handle = CreateWindowOfKind(kind, x, y, width, height, text);
    if (!handle) return 0;
    const ControlId id = fixedId ? fixedId : nextAssignedId_++;
    Register(handle, kind, id, font);  // first, so the frame and font pass through the subclass
    PrepareRichEdit(handle);
    return id;
  }
  HWND handle = CreateWindowOfKind(kind, x, y, width, height, text);
  if (!handle) return 0;
  const ControlId id = fixedId ? fixedId : nextAssignedId_++;
  Register(handle, kind, id, font);
  if (kind == ControlKind::DropDownList) FitDropDownHeight(handle, height);
  return id;
}

HWND ControlRegistry::CreateWindowOfKind(ControlKind kind, int x, int y, int width, int height,
                                         const char* text) {
  KindClass kc{};
  int creationHeight = height;
  switch (kind) {
    case ControlKind::PushButton: kc = {"Button", 0, PushButtonStyle}; break;
    case ControlKind::DropDownList:
      kc = {"ComboBox", 0, DropDownStyle};
      // Without visual styles the creation height bounds the opened list.
      creationHeight = styles_.Active() ? height + ThemedDropDownExtra : UnthemedDropDownHeight;
      break;
    case ControlKind::StaticText: kc = {"Static", 0, StaticStyle}; break;
    case ControlKind::ReadOnlyEdit: kc = {"Edit", WS_EX_CLIENTEDGE, EditStyle}; break;
    case ControlKind::ReadOnlyRichEdit:
      if (!richEditClass_) richEditClass_ = LoadRichEditClass();
      if (!richEditClass_) return nullptr;
      styles_.Theme();
      kc = {richEditClass_, styles_.Active() ? 0u : static_cast<DWORD>(WS_EX_CLIENTEDGE),
            RichEditStyle};
      break;
  }
  const bool takesText = kind != ControlKind::DropDownList && kind != ControlKind::ReadOnlyRichEdit;
  return CreateWindowExA(kc.exStyle, kc.className, takesText && text ? text : "", kc.style, x, y,
                         width, creationHeight, parent_, reinterpret_cast<HMENU>(-1), instance_,
                         nullptr);
}

void ControlRegistry::FitDropDownHeight(HWND list, int height) {
  // The selection field's height decides the closed control's height; find
  // the frame's share once the field is known, then size the field so the
  // closed control is exactly the height asked for.
  SendMessageA(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), DropDownFieldHeight);
  RECT bounds{};
  GetWindowRect(list, &bounds);
  const int overhead = (bounds.bottom - bounds.top) - DropDownFieldHeight;
  SendMessageA(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - overhead);
}

void ControlRegistry::PrepareRichEdit(HWND edit) {
  SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(-1), 0);  // no limit of the control's own: the log keeps its own bound (LogBoxWriter)
  SetWindowPos(edit, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_FRAME);
  const LRESULT mask = SendMessageA(edit, EM_GETEVENTMASK, 0, 0);
  SendMessageA(edit, EM_SETEVENTMASK, 0, mask | ENM_CHANGE);
}

// One WM_SETFONT, with the control's own font: a control drawn first in
// DEFAULT_GUI_FONT and then in its own would do the work twice.
void ControlRegistry::Register(HWND handle, ControlKind kind, ControlId id, HFONT font) {
  records_.push_back(std::make_unique<ControlRecord>(ControlRecord{id, handle, kind, NoColor, NoColor, nullptr, this}));
  ControlRecord* record = records_.back().get();
  if (IsSubclassed(kind)) SetWindowSubclass(handle, Subclass, 0, reinterpret_cast<DWORD_PTR>(record));
  SetWindowLongA(handle, GWL_ID, id);
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void ControlRegistry::ControlDestroyed(HWND control) {
  ControlRecord* record = Find(control);
  // A subclassed control is forgotten at its WM_NCDESTROY.
  if (!record || record->destroyed || IsSubclassed(record->kind)) return;
  if (record->brush) brushes_.Release(record->background);
  record->brush = nullptr;
  events_.DiscardControlEvents(record->id);
  // The record stays, marked, so that what the control still sends while
  // it goes (a list losing the focus) raises nothing.
  record->destroyed = true;
}

void ControlRegistry::Forget(ControlRecord* record) {
  if (record->brush) brushes_.Release(record->background);
  events_.DiscardControlEvents(record->id);
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [record](const auto& r) { return r.get() == record; }),
                 records_.end());
}

ControlRecord* ControlRegistry::Find(ControlId id) {
  if (id == 0) return nullptr;
  for (auto& record : records_)
    if (record->id == id && !record->destroyed) return record.get();
  return nullptr;
}

ControlRecord* ControlRegistry::Find(HWND handle) {
  for (auto& record : records_)
    if (record->handle == handle) return record.get();
  return nullptr;
}

std::vector<HWND> ControlRegistry::Handles() const {
  std::vector<HWND> handles;
  for (const auto& record : records_)
    if (!record->destroyed) handles.push_back(record->handle);
  return handles;
}

void ControlRegistry::RaiseControlEvent(ControlId id, std::int32_t type) {
  events_.Add({EventKind::ControlEvent, id, reinterpret_cast<std::uintptr_t>(parent_), type});
}

void ControlRegistry::RouteCommand(HWND control, WORD code) {
  ControlRecord* record = Find(control);
  if (record && record->destroyed) return;
  if (record && record->kind == ControlKind::DropDownList) {
    // A list raises only the user's selection changes; focus and opening do not count.
    if (code == CBN_SELCHANGE) RaiseControlEvent(record->id, ListSelectionEvent);
    return;
  }
  // The log's event mask never asks for EN_UPDATE, yet Wine's rich edit sends
  // it at every repaint; it is no event of the user's.
  if (record && record->kind == ControlKind::ReadOnlyRichEdit && code == EN_UPDATE &&
      !(SendMessageA(control, EM_GETEVENTMASK, 0, 0) & ENM_UPDATE))
    return;
  RaiseControlEvent(GetWindowLongA(control, GWL_ID), code);
}

LRESULT CALLBACK ControlRegistry::Subclass(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam, UINT_PTR, DWORD_PTR refData) {
  auto* record = reinterpret_cast<ControlRecord*>(refData);
  ControlRegistry& registry = *record->registry;
  switch (message) {
    case WM_SETFOCUS:
      registry.RaiseControlEvent(record->id, FocusGainedEvent);
      break;
    case WM_KILLFOCUS:
      registry.RaiseControlEvent(record->id, FocusLostEvent);
      break;
    case WM_SETFONT:
      if (record->kind == ControlKind::ReadOnlyRichEdit) {
        // A new font resets the rich edit's character format; keep the text color.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        registry.ApplyRichEditTextColor(*record);
        return result;
      }
      break;
    case WM_NCCALCSIZE:
      if (record->kind == ControlKind::ReadOnlyRichEdit)
        return registry.ThemedFrameCalcSize(*record, wParam, lParam);
      break;
    case WM_NCPAINT:
      if (record->kind == ControlKind::ReadOnlyRichEdit)
        return registry.ThemedFramePaint(*record, wParam, lParam);
      break;
    case WM_NCDESTROY: {
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      RemoveWindowSubclass(window, Subclass, 0);
      registry.Forget(record);
      return result;
    }
    default: break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

void ControlRegistry::SetColor(ControlRecord& record, ColorKind kind, Color color) {
  switch (record.kind) {
    case ControlKind::PushButton:
    case ControlKind::DropDownList: return;  // they keep the system's colors
    case ControlKind::ReadOnlyRichEdit:
      if (kind == ColorKind::Background) {
        record.background = color;
        if (color == NoColor)
          SendMessageA(record.handle, EM_SETBKGNDCOLOR, 1, 0);
        else
          SendMessageA(record.handle, EM_SETBKGNDCOLOR, 0, color);
      } else {
        record.textColor = color;
        ApplyRichEditTextColor(record);
      }
      return;
    case ControlKind::StaticText:
    case ControlKind::ReadOnlyEdit:
      if (kind == ColorKind::Background) {
        // Take the new brush before letting go of the old one, so a brush
        // shared with no one else is not deleted and made again.
        HBRUSH brush = color == NoColor ? nullptr : brushes_.Acquire(color);
        if (record.brush) brushes_.Release(record.background);
        record.brush = brush;
        record.background = color;
      } else {
        record.textColor = color;
      }
      RedrawWindow(record.handle, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_INTERNALPAINT | RDW_ERASE | RDW_FRAME);
      return;
  }
}

void ControlRegistry::ApplyRichEditTextColor(const ControlRecord& record) {
  CHARFORMATA format{};
  format.cbSize = sizeof format;
  static_assert(sizeof(CHARFORMATA) == 60);
  format.dwMask = CFM_COLOR;
  format.dwEffects = record.textColor == NoColor ? CFE_AUTOCOLOR : 0;
  format.crTextColor = record.textColor == NoColor ? 0 : record.textColor;
  SendMessageA(record.handle, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  SendMessageA(record.handle, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

std::optional<LRESULT> ControlRegistry::AnswerColor(UINT message, HWND control, HDC dc) {
  ControlRecord* record = Find(control);
  if (!record) return std::nullopt;
  if (record->kind != ControlKind::StaticText && record->kind != ControlKind::ReadOnlyEdit)
    return std::nullopt;
  // A disabled edit keeps the system's look.
  if (record->kind == ControlKind::ReadOnlyEdit && message == WM_CTLCOLORSTATIC &&
      !IsWindowEnabled(control))
    return std::nullopt;

  std::optional<LRESULT> answer;
  if (record->textColor != NoColor) {
    SetTextColor(dc, record->textColor);
    if (record->background == NoColor) {
      const int system = message == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW;
      SetBkColor(dc, GetSysColor(system));
      answer = reinterpret_cast<LRESULT>(GetSysColorBrush(system));
    }
  }
  if (record->background != NoColor) {
    SetBkColor(dc, record->background);
    answer = reinterpret_cast<LRESULT>(record->brush);
  }
  return answer;
}

LRESULT ControlRegistry::ThemedFrameCalcSize(ControlRecord& record, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefSubclassProc(record.handle, WM_NCCALCSIZE, wParam, lParam);
  const ThemeFunctions& theme = styles_.Theme();
  if (!wParam || !styles_.Active() || !theme.CanDrawFrames()) return result;
  HTHEME data = theme.OpenThemeData(record.handle, L"edit");
  if (!data) return result;
  auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
  const RECT proposed = params->rgrc[0];
  RECT content{};
  HDC dc = GetDC(record.handle);
  if (SUCCEEDED(theme.GetThemeBackgroundContentRect(data, dc, EP_EDITTEXT, ETS_NORMAL, &proposed,
                                                    &content))) {
    InflateRect(&content, -1, -1);
    params->rgrc[0] = content;
  }
  ReleaseDC(record.handle, dc);
  theme.CloseThemeData(data);
  return WVR_REDRAW;
}

LRESULT ControlRegistry::ThemedFramePaint(ControlRecord& record, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefSubclassProc(record.handle, WM_NCPAINT, wParam, lParam);
  const ThemeFunctions& theme = styles_.Theme();
  if (!styles_.Active() || !theme.CanDrawFrames()) return result;
  HTHEME data = theme.OpenThemeData(record.handle, L"edit");
  if (!data) return result;

  RECT window{};
  GetWindowRect(record.handle, &window);
  RECT client{};
  GetClientRect(record.handle, &client);
  MapWindowPoints(record.handle, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -window.left, -window.top);
  OffsetRect(&window, -window.left, -window.top);

  int state = ETS_NORMAL;
  if (!IsWindowEnabled(record.handle))
    state = ETS_DISABLED;
  else if (SendMessageA(record.handle, EM_GETOPTIONS, 0, 0) & ECO_READONLY)
    state = ETS_READONLY;

  HDC dc = GetWindowDC(record.handle);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (theme.IsThemeBackgroundPartiallyTransparent(data, EP_EDITTEXT, state))
    theme.DrawThemeParentBackground(record.handle, dc, &window);
  theme.DrawThemeBackground(data, dc, EP_EDITTEXT, state, &window, nullptr);
  ReleaseDC(record.handle, dc);
  theme.CloseThemeData(data);
  return result;
}

}  // namespace cfg
