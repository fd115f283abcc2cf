#include "win32/Win32Display.h"

#include <windows.h>
#include <richedit.h>

#include <vector>

#include "window/SuppressedEvents.h"

namespace cfg {

namespace {

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = GetWindowTextA(window, buffer.data(), length + 1);
  return std::string(buffer.data(), copied > 0 ? static_cast<std::size_t>(copied) : 0);
}

std::string SelectedItemText(HWND list) {
  const LRESULT selected = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (selected == CB_ERR) return {};
  const LRESULT length = SendMessageA(list, CB_GETLBTEXTLEN, selected, 0);
  if (length == CB_ERR) return {};
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1, '\0');
  SendMessageA(list, CB_GETLBTEXT, selected, reinterpret_cast<LPARAM>(buffer.data()));
  return std::string(buffer.data());
}

void SelectItemByText(HWND list, const std::string& text) {
  if (text.empty()) {
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    return;
  }
  // Whole text, case ignored, first match from the top; no match keeps the selection.
  const LRESULT found = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                     reinterpret_cast<LPARAM>(text.c_str()));
  if (found != CB_ERR) SendMessageA(list, CB_SETCURSEL, found, 0);
}

// Keys or mouse buttons in the thread's queue, which the next message taken
// handles before any paint. Under a flood the log's paint is the dearest
// step the loop takes (insertion, trim, drawing), and a click's wake-ups
// each come behind the step that was running: a paint that waits for them
// lets the click's action come first. Under Wine the call also takes in the
// display server's events that arrived meanwhile, which a thread that never
// waits for a message otherwise reads only every few hundred messages.
bool UserInputWaits() { return HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEBUTTON)) != 0; }

}  // namespace

Win32Display::Win32Display(WindowControls& controls, LogBound logBound)
    : controls_(controls), log_(logBound) {
  controls_.SetLogPaintHook(this, [this](HWND log) { return BeforeLogPaint(log); });
}

Win32Display::~Win32Display() { controls_.ClearLogPaintHook(this); }

void Win32Display::FlushLog(HWND log) {
  if (!log_.HasWaitingLines()) return;
  SuppressedEvents quiet(controls_.Events());
  log_.Flush(log);
}

bool Win32Display::BeforeLogPaint(HWND log) {
  if (!log_.HasWaitingLines()) return true;
  if (UserInputWaits()) return false;
  FlushLog(log);
  return true;
}

void Win32Display::SetText(ControlId control, const std::string& text) {
  ControlRecord* record = controls_.Find(control);
  if (!record) return;
  SuppressedEvents quiet(controls_.Events());
  if (record->kind == ControlKind::DropDownList)
    SelectItemByText(record->handle, text);
  else
    SetWindowTextA(record->handle, text.c_str());
  if (record->kind == ControlKind::ReadOnlyRichEdit) log_.Forget();
}

std::string Win32Display::GetText(ControlId control) {
  ControlRecord* record = controls_.Find(control);
  if (!record) return {};
  if (record->kind == ControlKind::ReadOnlyRichEdit) FlushLog(record->handle);
  return record->kind == ControlKind::DropDownList ? SelectedItemText(record->handle)
                                                   : WindowText(record->handle);
}

void Win32Display::AddItem(ControlId control, int position, const std::string& text) {
  ControlRecord* record = controls_.Find(control);
  if (!record) return;
  SuppressedEvents quiet(controls_.Events());
  if (record->kind == ControlKind::DropDownList)
    SendMessageA(record->handle, CB_INSERTSTRING, static_cast<WPARAM>(position),
                 reinterpret_cast<LPARAM>(text.c_str()));
  else if (record->kind == ControlKind::ReadOnlyRichEdit && position == 0)
    log_.Add(record->handle, text);
}

void Win32Display::ClearItems(ControlId control) {
  ControlRecord* record = controls_.Find(control);
  if (record && record->kind == ControlKind::DropDownList)
    SendMessageA(record->handle, CB_RESETCONTENT, 0, 0);
}

void Win32Display::SelectItem(ControlId control, int index) {
  ControlRecord* record = controls_.Find(control);
  if (!record || record->kind != ControlKind::DropDownList) return;
  SuppressedEvents quiet(controls_.Events());
  SendMessageA(record->handle, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void Win32Display::SetColor(ControlId control, ColorKind kind, Color color) {
  if (ControlRecord* record = controls_.Find(control)) controls_.SetColor(*record, kind, color);
}

}  // namespace cfg
