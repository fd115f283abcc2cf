// bench-log-options: ways of keeping the LogBox's bound, measured against
// each other on the real LogBox under Wine's rich edit, for
// tools/benchwine/log-options.sh. It builds the real window as start-up does
// and, for each way of inserting, empties the log and adds LINES lines of at
// least CHARS characters on top, each followed by the messages it leaves
// (its paint), as the main loop's next wake-up handles them. Then, with the
// log at LINES lines, it removes the oldest K lines and puts K back, for
// several K, timing each removal. One "key value..." line each to OUT:
//   insert METHOD LINES CHARS MEDIAN_NS P90_NS  an insertion plus its paint,
//                               over the last 200 insertions
//   memory METHOD LINES WS_BYTES       working set after the insertions
//   trim LINES K MEDIAN_NS MAX_NS      removing the oldest K lines (5 times)
// Methods:
//   plain     what the log did: EM_LINEINDEX, EM_HIDESELECTION, EM_SETSEL,
//             EM_REPLACESEL of the text, EM_REPLACESEL of "\n" (can undo)
//   redraw    the same between WM_SETREDRAW FALSE and TRUE, then one
//             invalidation: the rich edit draws once, at the next paint
//   one       as redraw, with EM_EXSETSEL and one EM_REPLACESEL of the text
//             and its "\n" together
//   noundo    as one, the replacement not kept for undo
//   display   the log's own way: Win32Display::AddItem, the line put in at
//             the paint, the frame painted only when the scroll bars changed
// Usage: bench-log-options.exe OUT [LINES=2000] [CHARS=8] [METHODS=plain,redraw,one,noundo,display]
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "window/ControlIds.h"
#include "window/EventQueue.h"
#include "window/SuppressedEvents.h"
#include "win32/ConfiguratorWindow.h"
#include "win32/ControlSet.h"
#include "win32/Win32Display.h"
#include "win32/WindowFonts.h"

#include "BenchLoop.h"

namespace {

using cfg::bench::Pump;
using cfg::bench::Ticks;
using cfg::bench::WorkingSet;
using cfg::bench::Emit;

std::string Reading(int index) {
  char text[16];
  std::snprintf(text, sizeof text, "%+6.2f C", 21.0 + ((index * 37) % 200 - 100) / 100.0);
  return text;
}

std::string Readings(int index, std::size_t chars) {
  std::string line = Reading(index);
  while (line.size() < chars) line += "T" + Reading(++index);
  return line;
}

void Redraw(HWND log, bool on) {
  SendMessageA(log, WM_SETREDRAW, on ? TRUE : FALSE, 0);
  if (on) InvalidateRect(log, nullptr, TRUE);
}

void Insert(HWND log, const std::string& method, const std::string& text) {
  if (method == "plain") {
    const LRESULT start = SendMessageA(log, EM_LINEINDEX, 0, 0);
    SendMessageA(log, EM_HIDESELECTION, TRUE, 0);
    SendMessageA(log, EM_SETSEL, start, start);
    SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\n"));
    SendMessageA(log, EM_HIDESELECTION, FALSE, 0);
    return;
  }
  Redraw(log, false);
  SendMessageA(log, EM_HIDESELECTION, TRUE, 0);
  if (method == "redraw") {
    const LRESULT start = SendMessageA(log, EM_LINEINDEX, 0, 0);
    SendMessageA(log, EM_SETSEL, start, start);
    SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\n"));
  } else {
    CHARRANGE top{0, 0};
    SendMessageA(log, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&top));
    const std::string line = text + "\n";
    SendMessageA(log, EM_REPLACESEL, method == "noundo" ? FALSE : TRUE,
                 reinterpret_cast<LPARAM>(line.c_str()));
  }
  SendMessageA(log, EM_HIDESELECTION, FALSE, 0);
  Redraw(log, true);
}

long Lines(HWND log) { return static_cast<long>(SendMessageA(log, EM_GETLINECOUNT, 0, 0)) - 1; }

void RemoveOldest(HWND log, long count) {
  Redraw(log, false);
  const LRESULT from = SendMessageA(log, EM_LINEINDEX, std::max(0L, Lines(log) - count), 0);
  SendMessageA(log, EM_SETSEL, from, -1);
  SendMessageA(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  SendMessageA(log, EM_SETSEL, 0, 0);
  Redraw(log, true);
}

std::FILE* out = nullptr;

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  const auto at = values.begin() + static_cast<long>(q * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), at, values.end());
  return *at;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  out = std::fopen(argv[1], "wb");
  if (!out) return 2;
  const int lines = std::max(argc > 2 ? std::atoi(argv[2]) : 2000, 300);
  const std::size_t chars = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 8;
  std::vector<std::string> methods;
  {
    std::stringstream list(argc > 4 ? argv[4] : "plain,redraw,one,noundo,display");
    for (std::string m; std::getline(list, m, ',');) methods.push_back(m);
  }
  INITCOMMONCONTROLSEX init{sizeof init, 0xB48};
  InitCommonControlsEx(&init);
  cfg::EventQueue events;
  const cfg::WindowFonts fonts = cfg::WindowFonts::Load();
  cfg::ConfiguratorWindow window(GetModuleHandleA(nullptr), events);
  if (!window.Create()) return 1;
  cfg::Win32Display display(window.Controls());
  cfg::CreateControlSet(window, display, fonts);
  HWND frame = window.Handle();
  HACCEL keys = window.Accelerators();
  cfg::ControlRecord* record = window.Controls().Find(cfg::LogBox);
  if (!record) return 1;
  HWND log = record->handle;
  Pump(frame, keys);
  while (events.Take()) {
  }

  for (const std::string& method : methods) {
    display.SetText(cfg::LogBox, "");  // the log's counts start again too
    Pump(frame, keys);
    std::vector<double> times;
    for (int i = 0; i < lines; ++i) {
      const std::string text = Readings(i, chars);
      const double before = Ticks();
      if (method == "display") {
        display.AddItem(cfg::LogBox, 0, text);
      } else {
        cfg::SuppressedEvents quiet(events);
        Insert(log, method, text);
      }
      Pump(frame, keys);
      times.push_back(Ticks() - before);
      while (events.Take()) {
      }
    }
    const std::vector<double> last(times.end() - 200, times.end());
    Emit(out, "insert %s %d %zu %.0f %.0f\n", method.c_str(), lines, chars, Quantile(last, 0.5),
         Quantile(last, 0.9));
    Emit(out, "memory %s %d %llu\n", method.c_str(), lines, WorkingSet());
  }

  // Trims on the log as the last method left it, at LINES lines.
  for (long k : {1L, 4L, 16L, 100L}) {
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
      const double before = Ticks();
      {
        cfg::SuppressedEvents quiet(events);
        RemoveOldest(log, k);
      }
      Pump(frame, keys);
      times.push_back(Ticks() - before);
      for (long i = 0; i < k; ++i) {
        cfg::SuppressedEvents quiet(events);
        Insert(log, methods.back(), Readings(static_cast<int>(i), chars));
      }
      Pump(frame, keys);
      while (events.Take()) {
      }
    }
    Emit(out, "trim %ld %ld %.0f %.0f\n", Lines(log), k, Quantile(times, 0.5), Quantile(times, 1.0));
  }
  Emit(out, "done\n");
  std::fclose(out);
  return 0;
}
