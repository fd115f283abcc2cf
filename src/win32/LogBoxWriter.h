#pragma once

#include <windows.h>

#include <string>

namespace cfg {

// How much the log holds: characters in the rich edit's positions (a
// line's end counts one) and lines. Past either limit the oldest lines go,
// at least a batch of them and as many more as bring it back within both.
struct LogBound {
  long characters;
  long lines;
  long batchLines;
};

// Under Wine the rich edit takes about 550 bytes per character of short
// lines, so 900,000 characters (some 550 MB) stay well inside a 32-bit
// process; they hold a day of readings at one a second (86,400 lines of 9)
// with room to spare. The line limit covers lines so short that their
// characters never add up. Removing a line costs Wine's rich edit time in
// proportion to the lines it holds, so the batch is small: under a second
// at the limits.
inline constexpr LogBound DefaultLogBound{900'000, 120'000, 100};
static_assert(DefaultLogBound.characters - DefaultLogBound.batchLines * 9 >= 86'400L * 9 &&
              DefaultLogBound.lines - DefaultLogBound.batchLines >= 86'400L);

// The LogBox's insertion: the new line on top, the oldest lines trimmed at
// the bottom, and a view the user scrolled away from the top left where it is.
class LogBoxWriter {
 public:
  explicit LogBoxWriter(LogBound bound = DefaultLogBound) : bound_(bound) {}

  void InsertFirstLine(HWND log, const std::string& text);
  // The log's text was replaced as a whole: count it again.
  void Forget() { log_ = nullptr; }

 private:
  void Recount(HWND log);
  // Removes the oldest lines when a limit is passed; true when it did.
  bool TrimOldest(HWND log);

  LogBound bound_;
  HWND log_ = nullptr;
  // Never below what the log holds (a text's line breaks may make fewer
  // lines than counted); exact again after every look at the control.
  long characters_ = 0;
  long lines_ = 0;
};

}  // namespace cfg
