#include "win32/CommandRouter.h"

#include <richedit.h>

namespace cfg {

void CommandRouter::Raise(ControlId id, std::int32_t type) {
  events_.Add({EventKind::ControlEvent, id, reinterpret_cast<std::uintptr_t>(parent_), type});
}

void CommandRouter::Discard(ControlId id) { events_.DiscardControlEvents(id); }

void CommandRouter::Route(const ControlRecord* record, HWND control, WORD code) {
  if (record && record->destroyed) return;
  if (record && record->kind == ControlKind::DropDownList) {
    // A list raises only the user's selection changes; focus and opening do not count.
    if (code == CBN_SELCHANGE) Raise(record->id, ListSelectionEvent);
    return;
  }
  // The log's event mask never asks for EN_UPDATE, yet Wine's rich edit sends
  // it at every repaint; it is no event of the user's.
  if (record && record->kind == ControlKind::ReadOnlyRichEdit && code == EN_UPDATE &&
      !(SendMessageA(control, EM_GETEVENTMASK, 0, 0) & ENM_UPDATE))
    return;
  Raise(GetWindowLongA(control, GWL_ID), code);
}

}  // namespace cfg
