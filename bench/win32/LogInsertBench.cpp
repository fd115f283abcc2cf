// bench-log: the configurator's log over a long session, for
// tools/bench-wine.sh. It builds the real window as start-up does, then adds
// LINES temperature readings to the LogBox through Win32Display::AddItem,
// each followed by the messages it leaves (painting), as the main loop's next
// wake-up would handle them. It writes to the file OUT, one "key value..."
// line each, flushed at once:
//   insert FROM TO MEDIAN_NS   median time of one AddItem over insertions FROM..TO
//   pump FROM TO MEDIAN_NS     median time of the messages after each of them
//   memory LINES WS            working set (GetProcessMemoryInfo), bytes
//   checkpoint LINES           then it waits (up to a minute) until the file
//                              OUT-go, made by the caller beforehand, holds the
//                              word LINES, so that the caller can read the
//                              process's VmRSS meanwhile
//   elapsed LINES SECONDS      wall time so far, after each insert/pump pair
//   total LINES SECONDS        wall time of all insertions and pumps
//   text LINES CHARS           the log's length (WM_GETTEXTLENGTH) at the end
//   trim LINE KEPT CHARS NS    an insertion that trimmed the log: the line's
//                              number, the lines and characters (a line's end
//                              counting one) left, and the insertion's time
//   kept LINES KEPT CHARS NEWEST  at the end: the lines and characters the
//                              log holds, and 1 when its first line is the
//                              last one added
//   step FROM TO NAME MEDIAN_NS with "steps": the median time of each message
//                              of the insertion over insertions FROM..TO
// Usage: bench-log.exe OUT [LINES=100000] [hidden] [steps] [bare] [chars=N]
// "hidden" hides the window first: the same insertions without drawing.
// "steps" sends the insertion's messages to the LogBox itself, in the order
// Win32Display::AddItem sends them, and times each one, to tell which of
// them grows with the log. "chars=N" makes each line N characters or more:
// readings one after the other, as one poll takes them when the module sends
// faster than the loop wakes up. "bare" is the floor of the log: a plain
// window holding nothing but a rich edit made as the LogBox is (class, style,
// place, size, font, text limit, event mask, background), with no subclass
// and no other control, sent the same messages (as with "steps").
// A file rather than stdout: under Wine a pipe's last lines were seen lost
// once, with the program blocked reading its stdin after writing them.
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "window/ControlIds.h"
#include "window/ControlLayout.h"
#include "window/EventQueue.h"
#include "window/SuppressedEvents.h"
#include "window/Palette.h"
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

// The messages of one log insertion, as Win32Display::AddItem sends them.
constexpr const char* kStepNames[] = {"EM_LINEINDEX", "EM_HIDESELECTION(TRUE)", "EM_SETSEL",
                                      "EM_REPLACESEL(text)", "EM_REPLACESEL(\\n)",
                                      "EM_HIDESELECTION(FALSE)"};
constexpr std::size_t kSteps = sizeof kStepNames / sizeof kStepNames[0];

// One insertion at the top, each message timed into times[0..kSteps).
void TimedInsertion(HWND log, const std::string& text, double* times) {
  double mark = Ticks();
  const auto lap = [&](std::size_t step) {
    const double now = Ticks();
    times[step] = now - mark;
    mark = now;
  };
  const LRESULT start = SendMessageA(log, EM_LINEINDEX, 0, 0);
  lap(0);
  SendMessageA(log, EM_HIDESELECTION, TRUE, 0);
  lap(1);
  SendMessageA(log, EM_SETSEL, start, start);
  lap(2);
  SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  lap(3);
  SendMessageA(log, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("\n"));
  lap(4);
  SendMessageA(log, EM_HIDESELECTION, FALSE, 0);
  lap(5);
}

std::string outPath;
std::FILE* out = nullptr;

// The process's working set, then a pause until the caller has read what it
// wants from outside (the host's /proc; under Wine /proc/self is not ours,
// since files are opened by the Wine server).
void Checkpoint(int lines) {
  Emit(out, "memory %d %llu\n", lines, WorkingSet());
  Emit(out, "checkpoint %d\n", lines);
  // A file that exists from the start: Wine was seen not to find files
  // made while the program ran.
  for (int waited = 0; waited < 3000; ++waited) {
    std::ifstream go(outPath + "-go");
    std::string word;
    while (go >> word)
      if (word == std::to_string(lines)) return;
    Sleep(20);
  }
}

double Median(std::vector<double>::const_iterator from, std::vector<double>::const_iterator to) {
  std::vector<double> part(from, to);
  std::nth_element(part.begin(), part.begin() + static_cast<long>(part.size() / 2), part.end());
  return part[part.size() / 2];
}

// A reading as the module sends it: "+21.37 C", drifting a little.
std::string Reading(int index) {
  char text[16];
  const double value = 21.0 + ((index * 37) % 200 - 100) / 100.0;
  std::snprintf(text, sizeof text, "%+6.2f C", value);
  return text;
}

// Readings from the given one on, each behind the letter of its report, up
// to at least the given length; the first one's letter was the poll's.
std::string Readings(int index, std::size_t chars) {
  std::string line = Reading(index);
  while (line.size() < chars) line += "T" + Reading(++index);
  return line;
}

// The LogBox's window style, as the control table gives it.
constexpr DWORD LogBoxStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                              ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_NOHIDESEL |
                              ES_WANTRETURN | ES_READONLY;
static_assert(LogBoxStyle == 0x503119C4);  // the style value the control table fixes for the LogBox

// A frame of the configurator's client size at (0, 0) holding one rich edit
// where the LogBox is; the rich edit's handle, or null.
HWND CreateBareLog(HWND* frame) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = "BareLog";
  if (!RegisterClassA(&windowClass) || !LoadLibraryA("RICHED20.DLL")) return nullptr;
  RECT bounds{0, 0, cfg::ClientWidth, cfg::ClientHeight};
  AdjustWindowRect(&bounds, WS_CAPTION | WS_SYSMENU, FALSE);
  *frame = CreateWindowExA(0, "BareLog", "bare log", WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
                           bounds.right - bounds.left, bounds.bottom - bounds.top, nullptr,
                           nullptr, instance, nullptr);
  if (!*frame) return nullptr;
  HWND log = CreateWindowExA(0, "RichEdit20A", "", LogBoxStyle, 8, 4, 124, 44, *frame,
                             reinterpret_cast<HMENU>(14), instance, nullptr);
  if (!log) return nullptr;
  SendMessageA(log, EM_LIMITTEXT, static_cast<WPARAM>(-1), 0);
  SendMessageA(log, EM_SETEVENTMASK, 0, SendMessageA(log, EM_GETEVENTMASK, 0, 0) | ENM_CHANGE);
  SendMessageA(log, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
  SendMessageA(log, EM_SETBKGNDCOLOR, 0, cfg::LogColor);
  return log;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  outPath = argv[1];
  out = std::fopen(outPath.c_str(), "wb");  // "\n" alone, as the shell reads it
  if (!out) return 2;
  const int lines = std::max(argc > 2 ? std::atoi(argv[2]) : 100000, 200);
  bool hidden = false, steps = false, bare = false;
  std::size_t chars = 0;
  for (int arg = 3; arg < argc; ++arg) {
    const std::string option = argv[arg];
    hidden = hidden || option == "hidden";
    steps = steps || option == "steps";
    bare = bare || option == "bare";
    if (option.rfind("chars=", 0) == 0) chars = std::strtoul(option.c_str() + 6, nullptr, 10);
  }
  INITCOMMONCONTROLSEX init{sizeof init, 0xB48};
  InitCommonControlsEx(&init);
  cfg::EventQueue events;
  const cfg::WindowFonts fonts = cfg::WindowFonts::Load();
  cfg::ConfiguratorWindow window(GetModuleHandleA(nullptr), events);
  std::unique_ptr<cfg::Win32Display> display;  // over the window's controls, once they exist
  HWND frame = nullptr, log = nullptr;
  HACCEL keys = nullptr;
  if (bare) {
    log = CreateBareLog(&frame);
    steps = true;
  } else if (window.Create()) {
    display = std::make_unique<cfg::Win32Display>(window.Controls());
    cfg::CreateControlSet(window, *display, fonts);
    frame = window.Handle();
    keys = window.Accelerators();
    if (cfg::ControlRecord* record = window.Controls().Find(cfg::LogBox)) log = record->handle;
  }
  if (!log) return 1;
  if (hidden) ShowWindow(frame, SW_HIDE);
  Pump(frame, keys);
  while (events.Take()) {
  }

  // Windows of 100 insertions ending at these line counts: near 100 lines,
  // then every tenth of the run.
  std::vector<int> ends{150, 1000};
  for (int tenth = 1; tenth <= 10; ++tenth) ends.push_back(lines / 10 * tenth);
  ends.push_back(lines);
  const auto outside = [&](int end) { return end < 100 || end > lines; };
  ends.erase(std::remove_if(ends.begin(), ends.end(), outside), ends.end());
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

  // The log's length in the rich edit's positions: a drop is a trim.
  const auto length = [log] {
    GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
    return static_cast<long>(SendMessageA(log, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&how), 0));
  };
  const auto lineCount = [log] { return static_cast<long>(SendMessageA(log, EM_GETLINECOUNT, 0, 0)) - 1; };
  long characters = 0;

  Checkpoint(0);
  std::vector<double> insert(static_cast<std::size_t>(lines)), pump(insert.size());
  std::vector<std::vector<double>> stepTimes(kSteps, std::vector<double>(insert.size()));
  const double start = Ticks();
  std::size_t next = 0;
  for (int i = 0; i < lines; ++i) {
    const std::string text = Readings(i, chars);
    const double before = Ticks();
    if (steps) {
      double times[kSteps];
      cfg::SuppressedEvents quiet(events);  // as AddItem has it
      TimedInsertion(log, text, times);
      for (std::size_t step = 0; step < kSteps; ++step)
        stepTimes[step][static_cast<std::size_t>(i)] = times[step];
    } else {
      display->AddItem(cfg::LogBox, 0, text);
    }
    const double added = Ticks();
    Pump(frame, keys);
    insert[static_cast<std::size_t>(i)] = added - before;
    pump[static_cast<std::size_t>(i)] = Ticks() - added;
    while (events.Take()) {
    }
    if (!steps) {
      const long now = length();
      if (now < characters)
        Emit(out, "trim %d %ld %ld %.0f\n", i + 1, lineCount(), now, insert[static_cast<std::size_t>(i)]);
      characters = now;
    }
    if (next < ends.size() && i + 1 == ends[next]) {
      const auto to = insert.begin() + i + 1, from = to - 100;
      const auto pumpTo = pump.begin() + i + 1, pumpFrom = pumpTo - 100;
      Emit(out, "insert %d %d %.0f\n", i - 98, i + 1, Median(from, to));
      Emit(out, "pump %d %d %.0f\n", i - 98, i + 1, Median(pumpFrom, pumpTo));
      for (std::size_t step = 0; steps && step < kSteps; ++step) {
        const auto stepTo = stepTimes[step].begin() + i + 1;
        Emit(out, "step %d %d %s %.0f\n", i - 98, i + 1, kStepNames[step], Median(stepTo - 100, stepTo));
      }
      Emit(out, "elapsed %d %.3f\n", i + 1, (Ticks() - start) / 1e9);
      ++next;
    }
  }
  Emit(out, "total %d %.3f\n", lines, (Ticks() - start) / 1e9);
  Checkpoint(lines);

  Emit(out, "text %d %ld\n", lines, static_cast<long>(SendMessageA(log, WM_GETTEXTLENGTH, 0, 0)));
  {
    char first[64] = {};
    *reinterpret_cast<WORD*>(first) = sizeof first - 1;
    const LRESULT got = SendMessageA(log, EM_GETLINE, 0, reinterpret_cast<LPARAM>(first));
    std::string newest(first, static_cast<std::size_t>(got));
    while (!newest.empty() && (newest.back() == '\r' || newest.back() == '\n')) newest.pop_back();
    Emit(out, "kept %d %ld %ld %d\n", lines, lineCount(), length(), newest == Readings(lines - 1, chars) ? 1 : 0);
  }
  Emit(out, "done %d\n", lines);
  std::fclose(out);
  return 0;
}
