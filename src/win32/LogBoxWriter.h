#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace cfg {

// How much the log holds: characters in the rich edit's positions (a
// line's end counts one) and lines. Past a limit the oldest lines go in a
// small step: past the line limit `stepLines` of them; past the character
// limit as many as bring it `stepCharacters` below it. Each trim so removes
// about what the insertions since the last one added, never a large batch.
struct LogBound {
  long characters;
  long lines;
  long stepLines;
  long stepCharacters;
};

// Under Wine the rich edit takes about 420 bytes of memory per character
// and some 1.3 KB per line besides, and its insertions and removals cost
// more the more it holds. 120,000 characters (about 50 MB) and 10,000 lines
// (some 55 MB of readings of 9 characters: close to three hours at one a
// second) keep the configurator under 100 MB even under a flood of reports,
// whose lines are long. Removing costs about 6 us a character besides a
// fixed 2 ms or so: a step of 8 lines or 1,000 characters spreads the fixed
// part over several insertions, and each trim stays short, removing about
// what was added since the last one.
inline constexpr LogBound DefaultLogBound{120'000, 10'000, 8, 1'000};
static_assert(DefaultLogBound.stepLines >= 1 && DefaultLogBound.stepLines < DefaultLogBound.lines &&
              DefaultLogBound.stepCharacters >= 0 &&
              DefaultLogBound.stepCharacters < DefaultLogBound.characters);

// The LogBox's insertion: the new line on top, the oldest lines trimmed at
// the bottom, and a view the user scrolled away from the top left where it
// is. A line goes into the rich edit when the log next paints, which comes
// once the thread has no input left to take: a click never waits behind the
// rich edit, and the lines of several polls go in with one insertion and one
// paint. The control draws nothing while it changes.
class LogBoxWriter {
 public:
  explicit LogBoxWriter(LogBound bound = DefaultLogBound) : bound_(bound) {}

  // A new first line, put into the rich edit at its next paint; at once when
  // the log cannot paint (hidden) or the lines waiting reach the bound.
  void Add(HWND log, const std::string& text);
  // The waiting lines go on top, the newest first, in one insertion.
  void Flush(HWND log);
  bool HasWaitingLines() const { return !waiting_.empty(); }
  // The log's text was replaced as a whole: count it again; the lines added
  // before it are gone with the old text.
  void Forget() {
    log_ = nullptr;
    waiting_.clear();
    waitingCharacters_ = 0;
  }

 private:
  // The texts that put the lines on top, the newest first, each line with
  // the paragraph end of its own; one text as a rule, so that the control
  // lays out and reports one change.
  static std::vector<std::string> Pieces(const std::vector<std::string>& oldestFirst);
  void InsertFirstLines(HWND log, const std::vector<std::string>& pieces);
  void Recount(HWND log);
  // Removes the oldest lines when a limit is passed; true when it did.
  bool TrimOldest(HWND log);

  LogBound bound_;
  HWND log_ = nullptr;
  // Never below what the log holds (a text's line breaks may make fewer
  // lines than counted); exact again after every look at the control.
  long characters_ = 0;
  long lines_ = 0;
  std::vector<std::string> waiting_;  // the oldest first
  long waitingCharacters_ = 0;
};

}  // namespace cfg
