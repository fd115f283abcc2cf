#include "win32/LogBoxWriter.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace cfg {

namespace {

// How the two scroll bars are drawn: their places, arrows and thumbs.
struct ScrollBarsLook {
  SCROLLBARINFO vertical{};
  SCROLLBARINFO horizontal{};
};

ScrollBarsLook LookOfScrollBars(HWND log) {
  ScrollBarsLook look;
  look.vertical.cbSize = look.horizontal.cbSize = sizeof(SCROLLBARINFO);
  if (!GetScrollBarInfo(log, OBJID_VSCROLL, &look.vertical)) look.vertical = {};
  if (!GetScrollBarInfo(log, OBJID_HSCROLL, &look.horizontal)) look.horizontal = {};
  return look;
}

bool SameBar(const SCROLLBARINFO& a, const SCROLLBARINFO& b) {
  return EqualRect(&a.rcScrollBar, &b.rcScrollBar) && a.dxyLineButton == b.dxyLineButton &&
         a.xyThumbTop == b.xyThumbTop && a.xyThumbBottom == b.xyThumbBottom &&
         std::equal(std::begin(a.rgstate), std::end(a.rgstate), std::begin(b.rgstate));
}

bool SameLook(const ScrollBarsLook& a, const ScrollBarsLook& b) {
  return SameBar(a.vertical, b.vertical) && SameBar(a.horizontal, b.horizontal);
}

// With redraw off the rich edit neither lays its text out for the screen
// nor paints after each message, its scroll bars included; turned on again,
// the control is painted once, when the window thread next takes its paint.
// Turning it on makes the whole control due for painting, its frame too;
// the frame, where the scroll bars are, is painted again only when they
// changed: under Wine the themed bars cost three times what the text does.
// (Nothing else leaves the frame due meanwhile: the screen keeps a copy of
// what a window drew, and a change of theme or colours paints the log's
// frame at once, ControlSubclass.)
void RedrawOff(HWND log) { SendMessageA(log, WM_SETREDRAW, FALSE, 0); }

void RedrawOn(HWND log, bool frame) {
  SendMessageA(log, WM_SETREDRAW, TRUE, 0);
  if (!frame) RedrawWindow(log, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME);
  RedrawWindow(log, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | (frame ? RDW_FRAME : 0));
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

void LogBoxWriter::Add(HWND log, const std::string& text) {
  waiting_.push_back(text);
  waitingCharacters_ += static_cast<long>(std::strlen(text.c_str())) + 1;
  if (!IsWindowVisible(log) || waitingCharacters_ >= bound_.characters) {
    Flush(log);
    return;
  }
  InvalidateRect(log, nullptr, FALSE);  // its paint puts the lines in
}

std::vector<std::string> LogBoxWriter::Pieces(const std::vector<std::string>& oldestFirst) {
  std::vector<std::string> pieces;
  std::string piece;
  for (auto line = oldestFirst.rbegin(); line != oldestFirst.rend(); ++line) {
    const char* text = line->c_str();  // as far as a zero byte, as the control takes it
    piece += text;
    if (*text && text[std::strlen(text) - 1] == '\r') {
      // Given in one text, the control would take this "\r" and the line
      // end after it as a single paragraph end.
      pieces.push_back(std::move(piece));
      piece.assign(1, '\n');
    } else {
      piece += '\n';
    }
  }
  pieces.push_back(std::move(piece));
  return pieces;
}

void LogBoxWriter::Flush(HWND log) {
  if (waiting_.empty()) return;
  InsertFirstLines(log, Pieces(waiting_));
  waiting_.clear();
  waitingCharacters_ = 0;
}

void LogBoxWriter::InsertFirstLines(HWND log, const std::vector<std::string>& pieces) {
  if (log != log_) Recount(log);
  POINT view = ScrollPosition(log);
  const bool atTop = view.y <= 0;
  RedrawOff(log);
  const ScrollBarsLook bars = LookOfScrollBars(log);

  SendMessageA(log, EM_HIDESELECTION, TRUE, 0);
  CHARRANGE first{0, 0};  // the start of the first line, also in an empty log
  SendMessageA(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&first));
  for (const std::string& piece : pieces) {
    SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(piece.c_str()));
    characters_ += static_cast<long>(piece.size());
    lines_ += static_cast<long>(
        std::count_if(piece.begin(), piece.end(), [](char c) { return c == '\r' || c == '\n'; }));
  }
  CHARRANGE caret{};  // just below the new text: where the former first line now starts
  SendMessageA(log, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&caret));
  if ((characters_ > bound_.characters || lines_ > bound_.lines) && TrimOldest(log))
    SendMessageA(log, EM_SETSEL, caret.cpMin, caret.cpMin);
  SendMessageA(log, EM_HIDESELECTION, FALSE, 0);

  // At the top the new line is the first one shown; away from it everything
  // the user looked at moved down by the new text's height.
  if (atTop)
    view.y = 0;
  else
    view.y += TopOf(log, caret.cpMin) - TopOf(log, 0);
  SendMessageA(log, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&view));
  RedrawOn(log, !SameLook(bars, LookOfScrollBars(log)));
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
  LRESULT keep = lines_;
  if (lines_ > bound_.lines) keep = std::min<LRESULT>(keep, bound_.lines + 1 - bound_.stepLines);
  if (characters_ > bound_.characters)  // the lines before the one the step's mark falls in
    keep = std::min(keep, SendMessageA(log, EM_EXLINEFROMCHAR, 0,
                                       bound_.characters - bound_.stepCharacters));
  keep = std::max<LRESULT>(keep, 1);  // the newest line always stays
  SendMessageA(log, EM_SETSEL, SendMessageA(log, EM_LINEINDEX, keep, 0), -1);
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  Recount(log);
  return true;
}

}  // namespace cfg
