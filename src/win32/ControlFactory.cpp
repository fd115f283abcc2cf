#include "win32/ControlFactory.h"

#include <commctrl.h>
#include <richedit.h>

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

// RICHED20.DLL when it loads, else the older RICHED32.DLL; kept loaded.
const char* LoadRichEditClass() {
  if (LoadLibraryA("RICHED20.DLL")) return "RichEdit20A";
  if (LoadLibraryA("RICHED32.DLL")) return "RichEdit";
  return nullptr;
}

}  // namespace

HWND ControlFactory::CreateWindowOfKind(ControlKind kind, int x, int y, int width, int height,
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

void FitDropDownHeight(HWND list, int height) {
  // The selection field's height decides the closed control's height; find
  // the frame's share once the field is known, then size the field so the
  // closed control is exactly the height asked for.
  SendMessageA(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), DropDownFieldHeight);
  RECT bounds{};
  GetWindowRect(list, &bounds);
  const int overhead = (bounds.bottom - bounds.top) - DropDownFieldHeight;
  SendMessageA(list, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), height - overhead);
}

void PrepareRichEdit(HWND edit) {
  SendMessageA(edit, EM_LIMITTEXT, static_cast<WPARAM>(-1), 0);  // no limit of the control's own: the log keeps its own bound (LogBoxWriter)
  SetWindowPos(edit, nullptr, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  RedrawWindow(edit, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN | RDW_FRAME);
  const LRESULT mask = SendMessageA(edit, EM_GETEVENTMASK, 0, 0);
  SendMessageA(edit, EM_SETEVENTMASK, 0, mask | ENM_CHANGE);
}

}  // namespace cfg
