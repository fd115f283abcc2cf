#include "win32/WindowControls.h"

#include "window/SuppressedEvents.h"

namespace cfg {

WindowControls::~WindowControls() {
  // Controls still alive lose their subclass first, so their destruction
  // later never reaches an object that is gone.
  registry_.ForEach([this](ControlRecord& record) {
    if (HasSubclass(record.kind) && !record.destroyed) subclass_.Detach(record.handle);
    colors_.Release(record);
  });
}

ControlId WindowControls::Create(ControlKind kind, ControlId fixedId, int x, int y, int width,
                                 int height, const char* text, HFONT font) {
  if (kind == ControlKind::ReadOnlyRichEdit) {
    // Nothing the rich edit sends while it is built is an event of the user's.
    SuppressedEvents quiet(router_.Events());
    HWND handle = factory_.CreateWindowOfKind(kind, x, y, width, height, text);
    if (!handle) return 0;
    const ControlId id = Register(handle, kind, fixedId, font).id;  // first, so the frame and font pass through the subclass
    PrepareRichEdit(handle);
    return id;
  }
  HWND handle = factory_.CreateWindowOfKind(kind, x, y, width, height, text);
  if (!handle) return 0;
  const ControlId id = Register(handle, kind, fixedId, font).id;
  if (kind == ControlKind::DropDownList) FitDropDownHeight(handle, height);
  return id;
}

// One WM_SETFONT, with the control's own font: a control drawn first in
// DEFAULT_GUI_FONT and then in its own would do the work twice.
ControlRecord& WindowControls::Register(HWND handle, ControlKind kind, ControlId fixedId,
                                        HFONT font) {
  ControlRecord& record = registry_.Add(handle, kind, fixedId);
  if (HasSubclass(kind)) subclass_.Attach(record);
  SetWindowLongA(handle, GWL_ID, record.id);
  SendMessageA(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  return record;
}

void WindowControls::ControlDestroyed(HWND control) {
  ControlRecord* record = registry_.Find(control);
  // A subclassed control is forgotten at its WM_NCDESTROY.
  if (!record || record->destroyed || HasSubclass(record->kind)) return;
  colors_.Release(*record);
  router_.Discard(record->id);
  // The record stays, marked, so that what the control still sends while
  // it goes (a list losing the focus) raises nothing.
  record->destroyed = true;
}

std::optional<LRESULT> WindowControls::AnswerColor(UINT message, HWND control, HDC dc) {
  const ControlRecord* record = registry_.Find(control);
  if (!record) return std::nullopt;
  return colors_.Answer(message, *record, dc);
}

}  // namespace cfg
