#include "win32/ControlSubclass.h"

#include <commctrl.h>

#include "win32/ThemedFrame.h"

namespace cfg {

// The subclass is told apart by this object as its identifier and carries
// the control's record as its data, so the record holds nothing but the
// control's own state.
void ControlSubclass::Attach(ControlRecord& record) {
  SetWindowSubclass(record.handle, Procedure, reinterpret_cast<UINT_PTR>(this),
                    reinterpret_cast<DWORD_PTR>(&record));
}

void ControlSubclass::Detach(HWND control) {
  RemoveWindowSubclass(control, Procedure, reinterpret_cast<UINT_PTR>(this));
}

LRESULT CALLBACK ControlSubclass::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam, UINT_PTR subclassId,
                                            DWORD_PTR refData) {
  return reinterpret_cast<ControlSubclass*>(subclassId)
      ->OnMessage(window, *reinterpret_cast<ControlRecord*>(refData), message, wParam, lParam);
}

LRESULT ControlSubclass::OnMessage(HWND window, ControlRecord& record, UINT message,
                                   WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SETFOCUS:
      router_.Raise(record.id, FocusGainedEvent);
      break;
    case WM_KILLFOCUS:
      router_.Raise(record.id, FocusLostEvent);
      break;
    case WM_SETFONT:
      if (record.kind == ControlKind::ReadOnlyRichEdit) {
        // A new font resets the rich edit's character format; keep the text color.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        colors_.ApplyRichEditTextColor(record);
        return result;
      }
      if (record.kind == ControlKind::ReadOnlyEdit) {
        // A new font gives the edit margins of half its average character
        // width: 10 pixels a side in the readout's 24-point bold, where a
        // face other than the one asked for then cuts the last digit of a
        // readout such as " +20.99 C". The readout keeps a narrow margin.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        SendMessageA(window, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN,
                     MAKELPARAM(ReadoutMarginPixels, ReadoutMarginPixels));
        return result;
      }
      break;
    case WM_PAINT:
      // Not painted now, the log stays invalid and its paint comes again.
      if (record.kind == ControlKind::ReadOnlyRichEdit && logPaintHook_ && !logPaintHook_(window))
        return 0;
      break;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      if (record.kind == ControlKind::ReadOnlyRichEdit) {
        // Painted at once: the log's next insertion leaves the frame alone
        // when its scroll bars stay as they were.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        return result;
      }
      break;
    case WM_NCCALCSIZE:
      if (record.kind == ControlKind::ReadOnlyRichEdit)
        return ThemedFrameCalcSize(window, styles_, wParam, lParam);
      break;
    case WM_NCPAINT:
      if (record.kind == ControlKind::ReadOnlyRichEdit)
        return PaintThemedFrame(window, styles_, wParam, lParam);
      break;
    case WM_NCDESTROY: {
      const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
      Detach(window);
      colors_.Release(record);
      router_.Discard(record.id);
      registry_.Remove(record);  // the record goes last: nothing reads it after
      return result;
    }
    default: break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace cfg
