// The LogBox over a long session: the oldest lines trimmed in small steps at
// the bottom, and a view scrolled away from the top left where it is.
#include <string>
#include <vector>

#include "WindowFixture.h"

namespace cfg::test {
namespace {

class LogBox : public WindowFixture {
 protected:
  HWND Log() { return Handle(cfg::LogBox); }

  // In the rich edit's positions, a line's end counting one.
  long Characters() {
    GETTEXTLENGTHEX how{GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
    return static_cast<long>(SendMessageA(Log(), EM_GETTEXTLENGTHEX,
                                          reinterpret_cast<WPARAM>(&how), 0));
  }

  // Every line, newest first; the empty paragraph after the last is left out.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    const LRESULT count = SendMessageA(Log(), EM_GETLINECOUNT, 0, 0);
    for (LRESULT i = 0; i + 1 < count; ++i) lines.push_back(Line(i));
    return lines;
  }

  std::string Line(LRESULT index) {
    char buffer[1024] = {};
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer - 1;
    const LRESULT length = SendMessageA(Log(), EM_GETLINE, index, reinterpret_cast<LPARAM>(buffer));
    std::string text(buffer, static_cast<std::size_t>(length));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
  }

  long LineCount() { return static_cast<long>(SendMessageA(Log(), EM_GETLINECOUNT, 0, 0)) - 1; }

  LRESULT FirstVisible() { return SendMessageA(Log(), EM_GETFIRSTVISIBLELINE, 0, 0); }

  // As the scroll bar's arrows do.
  void ScrollDown(int lines) {
    for (int i = 0; i < lines; ++i) SendMessageA(Log(), WM_VSCROLL, SB_LINEDOWN, 0);
    Pump();
  }
  void ScrollToTop() {
    SendMessageA(Log(), WM_VSCROLL, SB_TOP, 0);
    Pump();
  }

  void Add(const std::string& text) {
    display->AddItem(cfg::LogBox, 0, text);
    Pump();
  }

  // The log's pixels as the screen has them, its frame and scroll bars
  // included.
  std::vector<DWORD> Shown() {
    RECT bounds{};
    GetWindowRect(Log(), &bounds);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC screen = GetWindowDC(Log());
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
    const DWORD* pixels = static_cast<const DWORD*>(bits);
    std::vector<DWORD> shown(pixels, pixels + static_cast<std::size_t>(width) * height);
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(Log(), screen);
    return shown;
  }

  // The same log drawn again from scratch, its frame included.
  std::vector<DWORD> DrawnAfresh() {
    RedrawWindow(Log(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    return Shown();
  }
};

std::string Reading(int n) { return "+" + std::to_string(10 + n % 90) + "." + std::to_string(n % 10) + std::to_string(n / 10 % 10) + " C#" + std::to_string(n); }

struct TrimCase {
  const char* name;
  LogBound bound;
  std::string (*text)(int n);
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class LogBoxTrim : public LogBox, public ::testing::WithParamInterface<TrimCase> {};

// Past a limit the oldest lines go in a small step: past the line limit
// its number of lines, past the character limit the fewest that bring it
// the step's characters below; the newest lines stay, in order.
TEST_P(LogBoxTrim, KeepsTheNewestLinesWithinItsBoundAndTrimsInSmallSteps) {
  const TrimCase& c = GetParam();
  const LogBound& b = c.bound;
  display = std::make_unique<Win32Display>(window->Controls(), b);
  const int added = 300;
  int trims = 0;
  long linesBefore = 0, charactersBefore = 0;
  for (int n = 0; n < added; ++n) {
    const std::string text = c.text(n);
    Add(text);
    const long characters = Characters();
    const long lines = LineCount();
    ASSERT_LE(characters, b.characters) << "after line " << n;
    ASSERT_LE(lines, b.lines) << "after line " << n;
    ASSERT_EQ(Line(0), text) << "the newest line on top";
    const long removed = linesBefore + 1 - lines;
    const bool overLines = linesBefore + 1 > b.lines;
    const bool overCharacters = charactersBefore + static_cast<long>(text.size()) + 1 > b.characters;
    if (removed > 0) {
      ++trims;
      EXPECT_TRUE(overLines || overCharacters) << "trimmed within its bound after line " << n;
      if (!overCharacters) {
        EXPECT_EQ(removed, b.stepLines) << "past the line limit, after line " << n;
      }
      // The youngest line removed, put back, would have left the log above
      // the mark of a limit it had passed: no line more than needed went.
      const long nextOlder = static_cast<long>(c.text(n - static_cast<int>(lines)).size()) + 1;
      EXPECT_TRUE(lines == 1 || (overLines && lines + 1 > b.lines + 1 - b.stepLines) ||
                  (overCharacters && characters + nextOlder > b.characters - b.stepCharacters))
          << "trimmed too far after line " << n << ": " << removed << " removed, " << lines
          << " lines of " << characters << " characters left";
    } else {
      EXPECT_FALSE(overLines || overCharacters) << "not trimmed past its bound after line " << n;
    }
    linesBefore = lines;
    charactersBefore = characters;
  }
  EXPECT_GE(trims, 2);
  const std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  for (std::size_t i = 0; i < lines.size(); ++i)
    ASSERT_EQ(lines[i], c.text(added - 1 - static_cast<int>(i))) << "line " << i;
  EXPECT_EQ(Line(static_cast<LRESULT>(lines.size())), "")
      << "an empty last paragraph, as before any trim";
  EXPECT_TRUE(ControlEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Display, LogBoxTrim,
    ::testing::Values(
        // Readings: the characters decide.
        TrimCase{"ByCharacters", {600, 10'000, 5, 100}, Reading},
        // Empty lines never add up to many characters: the lines decide.
        TrimCase{"ByLines", {100'000, 60, 10, 0}, [](int) { return std::string(); }},
        // Lines of different lengths, whichever limit comes first.
        TrimCase{"Mixed", {900, 80, 5, 50},
                 [](int n) { return n % 3 ? std::string() : std::string(static_cast<std::size_t>(n % 50), 'x'); }},
        // Long lines: one line's removal is not always enough.
        TrimCase{"LongLines", {1'000, 1'000, 1, 0},
                 [](int n) { return std::string(static_cast<std::size_t>(100 + n * 37 % 300), 'y'); }},
        // Short readings, then a flood's long lines: many short lines make
        // room for each long one, and the characters stay within the limit.
        TrimCase{"ShortThenLong", {3'000, 100, 4, 200},
                 [](int n) { return n < 150 ? Reading(n) : std::string(static_cast<std::size_t>(400 + n % 7), 'z'); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The rich edit draws nothing while a line goes in and old ones go out; the
// insertion leaves it to be painted once, at the window's next paint.
TEST_F(LogBox, AnInsertionLeavesOnePaintForTheNextWakeUp) {
  display = std::make_unique<Win32Display>(window->Controls(), LogBound{600, 10'000, 5, 100});
  for (int n = 0; n < 80; ++n) {
    display->AddItem(cfg::LogBox, 0, Reading(n));
    ASSERT_TRUE(IsWindowVisible(Log())) << "after line " << n;
    ASSERT_TRUE(GetUpdateRect(Log(), nullptr, FALSE)) << "nothing left to paint after line " << n;
    Pump();
    ASSERT_FALSE(GetUpdateRect(Log(), nullptr, FALSE)) << "not painted after line " << n;
  }
}

// A line goes into the rich edit at the log's next paint, which the main
// loop's next wake-up takes once no input waits: the lines of several polls
// go in together, newest on top, and the display gives them all before.
TEST_F(LogBox, LinesGoInAtTheNextPaintNewestOnTop) {
  Add("+20.00 C");
  display->AddItem(cfg::LogBox, 0, "+21.00 C");
  display->AddItem(cfg::LogBox, 0, "");
  display->AddItem(cfg::LogBox, 0, "+22.00 C");
  EXPECT_EQ(LineCount(), 1) << "the rich edit is left alone until it paints";
  EXPECT_TRUE(GetUpdateRect(Log(), nullptr, FALSE)) << "its paint is due";
  Pump();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"+22.00 C", "", "+21.00 C", "+20.00 C"}));
  EXPECT_EQ(Line(4), "");
  EXPECT_TRUE(ControlEvents().empty());
  display->AddItem(cfg::LogBox, 0, "+23.00 C");
  EXPECT_EQ(display->GetText(cfg::LogBox).rfind("+23.00 C\r\n+22.00 C", 0), 0u);
  EXPECT_EQ(Line(0), "+23.00 C") << "read, the log holds what was added";
}

// The user's keys and buttons come before the log's paint: one that finds
// them waiting leaves the lines waiting and the log due for its paint,
// which comes once they were taken.
TEST_F(LogBox, APaintWaitsBehindTheUsersInput) {
  Add("+20.00 C");
  SetForegroundWindow(window->Handle());
  SetFocus(Log());
  Pump();
  Drain();
  display->AddItem(cfg::LogBox, 0, "+21.00 C");
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F24;  // means nothing to the window
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
  UpdateWindow(Log());
  EXPECT_EQ(LineCount(), 1) << "painted before the key was taken";
  EXPECT_TRUE(GetUpdateRect(Log(), nullptr, FALSE)) << "the paint is still due";

  int keysBeforeTheLine = 0;
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if ((message.message == WM_KEYDOWN || message.message == WM_KEYUP) && LineCount() == 1)
      ++keysBeforeTheLine;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  EXPECT_EQ(keysBeforeTheLine, 2);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"+21.00 C", "+20.00 C"}));
  EXPECT_FALSE(GetUpdateRect(Log(), nullptr, FALSE));
}

// Lines that went in together at one paint leave the same text as lines
// that went in one paint each, whatever line ends the texts carry.
TEST_F(LogBox, LinesTogetherLeaveTheTextOfLinesOneByOne) {
  const std::vector<std::string> texts{"+20.00 C", "a\r", "b\r\n", "", "\r", "c\n", "d\re", "\n", "f"};
  for (const std::string& text : texts) Add(text);
  const std::string oneByOne = display->GetText(cfg::LogBox);
  display->SetText(cfg::LogBox, "");
  Pump();
  Add(texts.front());
  for (std::size_t i = 1; i < texts.size(); ++i) display->AddItem(cfg::LogBox, 0, texts[i]);
  Pump();
  EXPECT_EQ(display->GetText(cfg::LogBox), oneByOne);
  EXPECT_EQ(oneByOne.rfind("f\r\n", 0), 0u) << oneByOne;
}

// A log that cannot paint takes its line at once: nothing is left waiting.
TEST_F(LogBox, HiddenTakesALineAtOnce) {
  ShowWindow(window->Handle(), SW_HIDE);
  display->AddItem(cfg::LogBox, 0, "+20.00 C");
  EXPECT_EQ(LineCount(), 1);
  EXPECT_EQ(Line(0), "+20.00 C");
}

struct LookCase {
  const char* name;
  LogBound bound;
  int before;                  // lines added before the view is moved
  int down, right;             // arrow steps of the scroll bars then
  std::string (*text)(int n);  // the line added n-th
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class LogBoxLook : public LogBox, public ::testing::WithParamInterface<LookCase> {};

// Whatever an insertion changes (the text, the scroll bars' thumbs as lines
// come and go and the widest line changes), the log looks after its paint
// as it does drawn again from scratch.
TEST_P(LogBoxLook, LooksAfterEachInsertionAsDrawnAfresh) {
  const LookCase& c = GetParam();
  display = std::make_unique<Win32Display>(window->Controls(), c.bound);
  for (int n = 0; n < c.before; ++n) Add(c.text(n));
  for (int i = 0; i < c.down; ++i) SendMessageA(Log(), WM_VSCROLL, SB_LINEDOWN, 0);
  for (int i = 0; i < c.right; ++i) SendMessageA(Log(), WM_HSCROLL, SB_LINERIGHT, 0);
  Pump();
  for (int n = c.before; n < c.before + 40; ++n) {
    Add(c.text(n));
    const std::vector<DWORD> shown = Shown();
    ASSERT_FALSE(shown.empty());
    ASSERT_TRUE(shown == DrawnAfresh()) << "after line " << n;
  }
  EXPECT_TRUE(ControlEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Display, LogBoxLook,
    ::testing::Values(
        // Readings at the top: the bars stay as they are.
        LookCase{"Readings", DefaultLogBound, 0, 0, 0, Reading},
        // Each line wider than the last: the horizontal thumb shrinks.
        LookCase{"EverWider", DefaultLogBound, 0, 0, 0,
                 [](int n) { return std::string(static_cast<std::size_t>(10 + n * 9), 'w'); }},
        // Scrolled down: the view stays on its lines and the thumb moves.
        LookCase{"ScrolledDown", DefaultLogBound, 30, 6, 0, Reading},
        // Scrolled right among long lines.
        LookCase{"ScrolledRight", DefaultLogBound, 10, 0, 8,
                 [](int n) { return std::string(static_cast<std::size_t>(60 + n % 5), 'r'); }},
        // A small bound: trims take the widest lines away again.
        LookCase{"Trimmed", {300, 12, 2, 40}, 0, 0, 0,
                 [](int n) { return std::string(static_cast<std::size_t>(n % 4 ? 5 : 40 + n), 't'); }},
        // Scrolled down in a trimmed log.
        LookCase{"TrimmedScrolledDown", {400, 30, 3, 50}, 20, 4, 0, Reading}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogBox, AtTheTopANewLineIsTheFirstVisible) {
  for (int n = 0; n < 30; ++n) Add(Reading(n));
  EXPECT_EQ(FirstVisible(), 0);
  Add("+30.00 C");
  EXPECT_EQ(FirstVisible(), 0);
  EXPECT_EQ(Line(0), "+30.00 C");
}

TEST_F(LogBox, ScrolledAwayTheViewStaysOnItsLinesUntilBackAtTheTop) {
  for (int n = 0; n < 30; ++n) Add(Reading(n));
  ScrollDown(10);
  const LRESULT first = FirstVisible();
  ASSERT_GT(first, 0);
  const std::string looked = Line(first);
  for (int n = 30; n < 35; ++n) {
    Add(Reading(n));
    EXPECT_EQ(FirstVisible(), first + (n - 29)) << "after line " << n;
    EXPECT_EQ(Line(FirstVisible()), looked);
  }
  EXPECT_EQ(Line(0), Reading(34)) << "new lines still go on top";
  ScrollToTop();
  Add("+40.00 C");
  EXPECT_EQ(FirstVisible(), 0);
  EXPECT_EQ(Line(0), "+40.00 C");
}

TEST_F(LogBox, ScrolledAwayTheViewStaysThroughATrim) {
  display = std::make_unique<Win32Display>(window->Controls(), LogBound{600, 10'000, 5, 100});
  for (int n = 0; n < 40; ++n) Add(Reading(n));
  ScrollDown(5);
  const LRESULT first = FirstVisible();
  ASSERT_GT(first, 0);
  const std::string looked = Line(first);
  const long lines = LineCount();
  for (int n = 40; n < 60; ++n) Add(Reading(n));
  ASSERT_LT(LineCount(), lines + 20) << "no trim happened";
  EXPECT_EQ(Line(FirstVisible()), looked);
  EXPECT_EQ(FirstVisible(), first + 20);
}

TEST_F(LogBox, AtTheTopATrimLeavesTheViewAtTheTop) {
  display = std::make_unique<Win32Display>(window->Controls(), LogBound{600, 10'000, 5, 100});
  for (int n = 0; n < 120; ++n) {
    Add(Reading(n));
    ASSERT_EQ(FirstVisible(), 0) << "after line " << n;
  }
}

}  // namespace
}  // namespace cfg::test
