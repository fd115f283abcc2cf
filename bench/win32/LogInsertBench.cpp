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
// Usage: bench-log.exe OUT [LINES=100000] [hidden]
// "hidden" hides the window first: the same insertions without drawing.
// A file rather than stdout: under Wine a pipe's last lines were seen lost
// once, with the program blocked reading its stdin after writing them.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/EventQueue.h"
#include "ui/ControlIds.h"
#include "ui/Win32ControlSet.h"
#include "ui/Win32Display.h"
#include "ui/Win32Fonts.h"
#include "ui/Win32Window.h"

namespace {

double Ticks() {
  static LARGE_INTEGER frequency{};
  if (!frequency.QuadPart) QueryPerformanceFrequency(&frequency);
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) * 1e9 / static_cast<double>(frequency.QuadPart);
}

void Pump(HWND window, HACCEL keys) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateAcceleratorA(window, keys, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

std::string outPath;
std::FILE* out = nullptr;

template <typename... Values>
void Emit(const char* format, Values... values) {
  std::fprintf(out, format, values...);
  std::fflush(out);
}

// The process's working set, then a pause until the caller has read what it
// wants from outside (the host's /proc; under Wine /proc/self is not ours,
// since files are opened by the Wine server).
void Checkpoint(int lines) {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  Emit("memory %d %llu\n", lines, static_cast<unsigned long long>(counters.WorkingSetSize));
  Emit("checkpoint %d\n", lines);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  outPath = argv[1];
  out = std::fopen(outPath.c_str(), "w");
  if (!out) return 2;
  const int lines = std::max(argc > 2 ? std::atoi(argv[2]) : 100000, 200);
  const bool hidden = argc > 3 && std::string(argv[3]) == "hidden";
  INITCOMMONCONTROLSEX init{sizeof init, 0xB48};
  InitCommonControlsEx(&init);
  cfg::EventQueue events;
  const cfg::WindowFonts fonts = cfg::WindowFonts::Load();
  cfg::ConfiguratorWindow window(GetModuleHandleA(nullptr), events);
  if (!window.Create()) return 1;
  cfg::Win32Display display(window.Controls());
  cfg::CreateControlSet(window, display, fonts);
  if (hidden) ShowWindow(window.Handle(), SW_HIDE);
  Pump(window.Handle(), window.Accelerators());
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

  Checkpoint(0);
  std::vector<double> insert(static_cast<std::size_t>(lines)), pump(insert.size());
  const double start = Ticks();
  std::size_t next = 0;
  for (int i = 0; i < lines; ++i) {
    const std::string text = Reading(i);
    const double before = Ticks();
    display.AddItem(cfg::LogBox, 0, text);
    const double added = Ticks();
    Pump(window.Handle(), window.Accelerators());
    insert[static_cast<std::size_t>(i)] = added - before;
    pump[static_cast<std::size_t>(i)] = Ticks() - added;
    while (events.Take()) {
    }
    if (next < ends.size() && i + 1 == ends[next]) {
      const auto to = insert.begin() + i + 1, from = to - 100;
      const auto pumpTo = pump.begin() + i + 1, pumpFrom = pumpTo - 100;
      Emit("insert %d %d %.0f\n", i - 98, i + 1, Median(from, to));
      Emit("pump %d %d %.0f\n", i - 98, i + 1, Median(pumpFrom, pumpTo));
      Emit("elapsed %d %.3f\n", i + 1, (Ticks() - start) / 1e9);
      ++next;
    }
  }
  Emit("total %d %.3f\n", lines, (Ticks() - start) / 1e9);
  Checkpoint(lines);

  HWND log = nullptr;
  if (cfg::ControlRecord* record = window.Controls().Find(cfg::LogBox)) log = record->handle;
  Emit("text %d %ld\n", lines,
       log ? static_cast<long>(SendMessageA(log, WM_GETTEXTLENGTH, 0, 0)) : -1L);
  Emit("done %d\n", lines);
  std::fclose(out);
  return 0;
}
