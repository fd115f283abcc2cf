#include "win32/LogBoxWriter.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>

namespace cfg {

namespace {

void Redraw(HWND log, bool on) {
  SendMessageA(log, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) RedrawWindow(log, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

POINT ScrollPosition(HWND log) {
  POINT at{};
  SendMessageA(log, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&at));
  return at;
}

LONG TopOf(HWND log, LRESULT position) {
  POINTL at{};
  SendMessageA(log, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), position);
  return at.y;
}

}  // namespace

void LogBoxWriter::InsertFirstLine(HWND log, const std::string& text) {
  if (log != log_) Recount(log);
  POINT view = ScrollPosition(log);
  const bool atTop = view.y <= 0;
  // Inserting moves the view to the caret; away from the top it goes back
  // to what the user reads before anything is drawn.
  bool quiet = !atTop;
  if (quiet) Redraw(log, false);

  const LRESULT start = SendMessageA(log, EM_LINEINDEX, 0, 0);
  SendMessageA(log, EM_HIDESELECTION, TRUE, 0);
  SendMessageA(log, EM_SETSEL, start, start);
  SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\n"));  // a paragraph end
  const char* end = text.c_str() + std::strlen(text.c_str());
  characters_ += static_cast<long>(end - text.c_str()) + 1;
  lines_ += 1 + static_cast<long>(std::count_if(text.c_str(), end,
                                                [](char c) { return c == '\r' || c == '\n'; }));
  const bool overBound = characters_ > bound_.characters || lines_ > bound_.lines;
  CHARRANGE caret{};  // just below the new text: where the former first line now starts
  if (quiet || overBound) SendMessageA(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  if (overBound) {
    if (!quiet) {
      quiet = true;
      Redraw(log, false);
      view = ScrollPosition(log);
    }
    if (TrimOldest(log)) SendMessageA(log, EM_SETSEL, caret.cpMin, caret.cpMin);
  }
  SendMessageA(log, EM_HIDESELECTION, FALSE, 0);

  if (!quiet) return;
  // Everything the user looked at moved down by the new text's height.
  if (!atTop) view.y += TopOf(log, caret.cpMin) - TopOf(log, 0);
  SendMessageA(log, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&view));
  Redraw(log, true);
}

void LogBoxWriter::Recount(HWND log) {
  GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
  characters_ = static_cast<long>(SendMessageA(log, EM_GETTEXTLENGTHEX,
                                               reinterpret_cast<WPARAM>(&how), 0));
  // The empty paragraph after the last line ends no line.
  lines_ = std::max(0L, static_cast<long>(SendMessageA(log, EM_GETLINECOUNT, 0, 0)) - 1);
  log_ = log;
}

bool LogBoxWriter::TrimOldest(HWND log) {
  Recount(log);
  if (characters_ <= bound_.characters && lines_ <= bound_.lines) return false;
  LRESULT keep = std::min(lines_ - bound_.batchLines, bound_.lines);
  if (characters_ > bound_.characters)  // the lines before the one the limit falls in
    keep = std::min(keep, SendMessageA(log, EM_EXLINEFROMCHAR, 0, bound_.characters));
  keep = std::max<LRESULT>(keep, 1);  // the newest line always stays
  SendMessageA(log, EM_SETSEL, SendMessageA(log, EM_LINEINDEX, keep, 0), -1);
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  Recount(log);
  return true;
}

}  // namespace cfg
