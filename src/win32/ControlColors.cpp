/*
 * Keeps each control's chosen colors in its record and brings them to the screen in one of two
 * ways. The rich edit is sent its colors directly. Static text and the read-only edit are redrawn,
 * and Answer then supplies colors and brush from the record when the control asks its parent.
 */
#include "win32/ControlColors.h"

#include <richedit.h>

namespace cfg {

void ControlColors::Set(ControlRecord& record, ColorKind kind, Color color) {
  switch (record.kind) {
    case ControlKind::PushButton:
    case ControlKind::DropDownList: return;  // they keep the system's colors
    case ControlKind::ReadOnlyRichEdit:
      if (kind == ColorKind::Background) {
        record.background = color;
        // With wParam 1 the control takes the system's window color and ignores lParam.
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
        // The table looks brushes up by color, so this must run before record.background changes.
        // Setting the same color again takes the count from 1 to 2 and back to 1.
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

void ControlColors::ApplyRichEditTextColor(const ControlRecord& record) {
  CHARFORMATA format{};
  format.cbSize = sizeof format;
  static_assert(sizeof(CHARFORMATA) == 60);
  format.dwMask = CFM_COLOR;
  format.dwEffects = record.textColor == NoColor ? CFE_AUTOCOLOR : 0;
  format.crTextColor = record.textColor == NoColor ? 0 : record.textColor;
  // SCF_ALL recolors the text already there; SCF_DEFAULT covers text inserted later.
  SendMessageA(record.handle, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format));
  SendMessageA(record.handle, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

// A read-only edit sends WM_CTLCOLORSTATIC whether enabled or disabled, so the message alone
// cannot tell the two apart.
std::optional<LRESULT> ControlColors::Answer(UINT message, const ControlRecord& record, HDC dc) {
  if (record.kind != ControlKind::StaticText && record.kind != ControlKind::ReadOnlyEdit)
    return std::nullopt;
  // A disabled edit keeps the system's look.
  if (record.kind == ControlKind::ReadOnlyEdit && message == WM_CTLCOLORSTATIC &&
      !IsWindowEnabled(record.handle))
    return std::nullopt;

  std::optional<LRESULT> answer;
  if (record.textColor != NoColor) {
    SetTextColor(dc, record.textColor);
    if (record.background == NoColor) {
      // An answer replaces the default processing, so a text color alone still needs a background
      // brush. This one belongs to the system and is not counted.
      const int system = message == WM_CTLCOLORSTATIC ? COLOR_BTNFACE : COLOR_WINDOW;
      SetBkColor(dc, GetSysColor(system));
      answer = reinterpret_cast<LRESULT>(GetSysColorBrush(system));
    }
  }
  if (record.background != NoColor) {
    SetBkColor(dc, record.background);
    answer = reinterpret_cast<LRESULT>(record.brush);
  }
  return answer;
}

void ControlColors::Release(ControlRecord& record) {
  if (record.brush) brushes_.Release(record.background);
  // Clearing the handle keeps a repeated call from dropping a reference held by another control.
  record.brush = nullptr;
}

}  // namespace cfg
