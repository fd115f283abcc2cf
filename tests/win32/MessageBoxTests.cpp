// Message boxes on real windows under Wine: a second thread looks at the
// windows while the box is open and then answers the box.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BoxWatcher.h"
#include "fakes/ExpectedTexts.h"
#include "OtherProgramWindow.h"
#include "TestWindow.h"
#include "win32/Win32MessageBoxes.h"
#include "WindowThread.h"

namespace cfg::test {
namespace {

constexpr const char* ProgramTitle = Title;

// The second button of a Yes/No box is No, so MbDefButton2 gives No the initial focus and makes it
// the answer to Enter.
constexpr unsigned ConfirmFlags = MbYesNo | MbIconWarning | MbDefButton2;

bool Enabled(HWND window) { return IsWindowEnabled(window) != FALSE; }

// ---------------------------------------------------------------------------
// Which windows the box locks, and who owns it, for each kind of foreground.

enum class Foreground { MainWindow, OtherThreadWindow, OtherProgram, Desktop };
// The values serve as indexes into the expectedOwner array of the test, as those of Foreground do
// for its foreground array. A reordered or added value needs the same change there.
enum class Owner { MainWindow, OtherThreadWindow, None };

// One kind of foreground window at the moment the box is opened, with the owner that the box must
// get from it.
struct LockCase {
  const char* name;
  Foreground foreground;
  Owner expectedOwner;
  bool otherThreadWindowEnabledDuring;  // only an owner on that thread is disabled
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class MessageBoxLock : public ::testing::TestWithParam<LockCase> {};

// While the box is open: the states of the windows of the test.
struct Seen {
  HWND owner = nullptr;
  // The test fills this struct by position from a braced list, so the order of the fields must
  // stay that of the list. With all of them being bool, a swap would compile silently.
  bool main = false, other = false, preDisabled = true, hidden = false, otherThread = false;
};

// Four windows of this thread differ in one property each, and a fifth belongs to another thread.
// Their states are taken while the box is open and compared again after it has closed, so both the
// locking and its undoing are checked.
TEST_P(MessageBoxLock, LocksTheThreadsVisibleWindowsOnlyWhileTheBoxIsOpen) {
  const LockCase& c = GetParam();
  TestWindow mainWindow("main");
  TestWindow other("other");
  TestWindow preDisabled("pre-disabled");
  TestWindow hidden("hidden", 0, false);
  OtherThreadWindow otherThread("other thread");
  // Disabled by the test before the box exists. Unlocking has to tell this window from those that
  // the lock itself disabled.
  EnableWindow(preDisabled.handle(), FALSE);

  // Optional, so that the other program is started only for the case that needs it. Its destructor
  // ends the program when the test leaves, also through a failed assertion.
  std::optional<OtherProgramWindow> otherProgram;
  if (c.foreground == Foreground::OtherProgram) {
    otherProgram.emplace();
    ASSERT_NE(otherProgram->handle(), nullptr) << "Notepad did not start";
  }
  const HWND foreground[] = {mainWindow.handle(), otherThread.handle(),
                             otherProgram ? otherProgram->handle() : nullptr, GetDesktopWindow()};
  // The owner is expected to follow the foreground window at the time of the call, so a foreground
  // that could not be set would make the rest meaningless.
  ASSERT_TRUE(BringToForeground(foreground[static_cast<int>(c.foreground)]));
  const HWND expectedOwner[] = {mainWindow.handle(), otherThread.handle(), nullptr};

  Win32MessageBoxes boxes;
  int result = -1;
  Seen seen;
  // ShowMessageBox does not return until the box is answered, so the states have to be taken by
  // the second function, which runs while the first is still blocked.
  const BoxSighting sighting = WatchBox(
      [&] { result = boxes.ShowMessageBox(PortErrorTitle, PortErrorText, MbIconError); },
      [&](HWND box) {
        seen = {GetWindow(box, GW_OWNER), Enabled(mainWindow.handle()), Enabled(other.handle()),
                Enabled(preDisabled.handle()), Enabled(hidden.handle()),
                Enabled(otherThread.handle())};
      },
      Answer::ClickOk);

  ASSERT_TRUE(sighting.seen);
  EXPECT_TRUE(sighting.answeredAsAsked);
  EXPECT_EQ(result, IdOk);
  // A foreground window of another process, the desktop included, gives a box without an owner.
  EXPECT_EQ(seen.owner, expectedOwner[static_cast<int>(c.expectedOwner)]);
  // Expected in all four cases, also when the box has no owner or one on another thread. Windows
  // disables only the owner of a message box, so the other windows must be locked by the code
  // under test.
  EXPECT_FALSE(seen.main);
  EXPECT_FALSE(seen.other);
  EXPECT_FALSE(seen.preDisabled);
  EXPECT_TRUE(seen.hidden) << "invisible windows are left alone";
  // False only where the other thread's window owns the box, because Windows disables an owner
  // whichever thread it belongs to.
  EXPECT_EQ(seen.otherThread, c.otherThreadWindowEnabledDuring);

  PumpMessages(20);
  EXPECT_TRUE(Enabled(mainWindow.handle()));
  EXPECT_TRUE(Enabled(other.handle()));
  EXPECT_FALSE(Enabled(preDisabled.handle())) << "the lock did not disable it, so it stays";
  EXPECT_TRUE(Enabled(hidden.handle()));
  EXPECT_TRUE(Enabled(otherThread.handle()));
}

const LockCase LockCases[] = {
    {"ForegroundIsTheMainWindow", Foreground::MainWindow, Owner::MainWindow, true},
    // The owner rule asks for this process, not this thread.
    {"ForegroundIsAnotherThreadsWindow", Foreground::OtherThreadWindow, Owner::OtherThreadWindow,
     false},
    {"ForegroundIsAnotherProgram", Foreground::OtherProgram, Owner::None, true},
    {"ForegroundIsTheDesktop", Foreground::Desktop, Owner::None, true},
};

INSTANTIATE_TEST_SUITE_P(Foregrounds, MessageBoxLock, ::testing::ValuesIn(LockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------

TEST(MessageBoxTopmost, TopmostWindowLeavesTheBandWhileTheBoxIsOpenAndReturnsAfter) {
  TestWindow mainWindow("main");
  // A topmost window stays above every window that is not topmost, so it could cover an ordinary
  // box. That is why it has to leave the band for as long as the box is open.
  TestWindow topmost("topmost", WS_EX_TOPMOST);
  TestWindow plain("plain");
  ASSERT_TRUE(IsTopmost(topmost.handle()));
  ASSERT_TRUE(BringToForeground(mainWindow.handle()));

  Win32MessageBoxes boxes;
  // Both flags start with the value that the checks below reject, so they can pass only if the
  // states were really taken.
  bool topmostDuring = true;
  bool topmostEnabledDuring = true;
  const BoxSighting sighting = WatchBox(
      [&] { boxes.ShowMessageBox(ProgramTitle, NoLinkText); },
      [&](HWND) {
        topmostDuring = IsTopmost(topmost.handle());
        topmostEnabledDuring = Enabled(topmost.handle());
      },
      Answer::ClickOk);

  ASSERT_TRUE(sighting.seen);
  EXPECT_FALSE(topmostDuring);
  EXPECT_FALSE(topmostEnabledDuring);
  PumpMessages(20);
  EXPECT_TRUE(IsTopmost(topmost.handle()));
  EXPECT_TRUE(Enabled(topmost.handle()));
  EXPECT_FALSE(IsTopmost(plain.handle())) << "only windows that were topmost go back";
  EXPECT_FALSE(IsTopmost(mainWindow.handle()));
}

// ---------------------------------------------------------------------------

// A record left over from one box would make a later box re-enable a window
// that the program itself disabled in between.
TEST(MessageBoxRecords, NothingOfOneBoxReachesTheNext) {
  TestWindow mainWindow("main");
  TestWindow other("other");
  ASSERT_TRUE(BringToForeground(mainWindow.handle()));
  Win32MessageBoxes boxes;

  // The first box runs with the other window enabled, so its lock disables that window and has to
  // remember it for the unlocking.
  ASSERT_TRUE(WatchBox([&] { boxes.ShowMessageBox(ProgramTitle, NoLinkText); },
                       [](HWND) {}, Answer::ClickOk).seen);
  EXPECT_TRUE(Enabled(other.handle()));

  // Now the program disables the window itself. The second box finds it disabled and must leave it
  // so; a remembered entry from the first box would enable it again.
  EnableWindow(other.handle(), FALSE);
  ASSERT_TRUE(BringToForeground(mainWindow.handle()));
  ASSERT_TRUE(WatchBox([&] { boxes.ShowMessageBox(ProgramTitle, NoLinkText); },
                       [](HWND) {}, Answer::ClickOk).seen);
  EXPECT_FALSE(Enabled(other.handle()));
}

// Each thread undoes only its own lock: a box that another thread shows and
// closes meanwhile leaves this thread's windows locked.
TEST(MessageBoxRecords, AnotherThreadsBoxDoesNotUnlockThisThreadsWindows) {
  TestWindow mainWindow("main");
  TestWindow other("other");
  OtherThreadWindow otherThread("other thread");
  ASSERT_TRUE(BringToForeground(mainWindow.handle()));

  Win32MessageBoxes boxes;
  BoxSighting innerSighting;
  bool otherThreadLockedDuringInner = true;
  bool otherLockedAfterInner = false;
  bool otherThreadFreeAfterInner = false;
  // The outer box stays open while its look function runs a complete inner box on the other
  // thread. The inner lock is thus made and undone in the middle of the outer one, and both use
  // the same Win32MessageBoxes object.
  const BoxSighting outerSighting = WatchBox(
      [&] { boxes.ShowMessageBox(ProgramTitle, NoLinkText); },
      [&](HWND) {
        // The inner box has to be shown by the thread that owns the other window, since the lock
        // covers the windows of the thread that shows the box.
        const bool ran = otherThread.thread().Run([&] {
          innerSighting = WatchBox(
              [&] { boxes.ShowMessageBox(PortErrorTitle, PortErrorText, MbIconError); },
              [&](HWND) { otherThreadLockedDuringInner = !Enabled(otherThread.handle()); },
              Answer::ClickOk);
        });
        // A failed assertion leaves only this function, not the test. The two flags set after it
        // then keep their false and fail the checks at the end.
        ASSERT_TRUE(ran);
        // Taken after the inner box has closed and before the outer one is answered, the only
        // moment at which a wrong unlock would show.
        otherLockedAfterInner = !Enabled(other.handle());
        otherThreadFreeAfterInner = Enabled(otherThread.handle());
      },
      Answer::ClickOk);

  ASSERT_TRUE(outerSighting.seen);
  ASSERT_TRUE(innerSighting.seen);
  EXPECT_TRUE(otherThreadLockedDuringInner);
  EXPECT_TRUE(otherLockedAfterInner);
  EXPECT_TRUE(otherThreadFreeAfterInner);
  PumpMessages(20);
  EXPECT_TRUE(Enabled(other.handle()));
}

// ---------------------------------------------------------------------------
// The box itself: texts, buttons and the answer passed back unchanged.

struct AnswerCase {
  const char* name;
  const char* title;
  const char* text;
  std::optional<unsigned> flags;  // none: the short form, which means MB_OK
  Answer answer;
  int expected;
  // Compared as a whole with VisibleButtons, so the identifiers must be listed in the order used
  // there: OK, Cancel, Yes, No.
  std::vector<int> buttons;
  LPCSTR icon;  // a system icon, or nullptr for none
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class MessageBoxAnswers : public ::testing::TestWithParam<AnswerCase> {};

std::vector<int> VisibleButtons(HWND box) {
  std::vector<int> present;
  for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
    const HWND button = GetDlgItem(box, id);
    // A button that exists but is hidden does not count, since the user could not press it.
    if (button != nullptr && IsWindowVisible(button)) present.push_back(id);
  }
  return present;
}

TEST_P(MessageBoxAnswers, ShowsTheTextsAndReturnsTheButtonPressed) {
  const AnswerCase& c = GetParam();
  TestWindow mainWindow("main");
  ASSERT_TRUE(BringToForeground(mainWindow.handle()));

  Win32MessageBoxes win32;
  // Called through the interface, as code that knows only MessageBoxes would do. What the call
  // with two arguments means is settled by this static type.
  MessageBoxes& boxes = win32;
  int result = -1;
  std::string title, text;
  std::vector<int> buttons;
  HICON icon = nullptr;
  const BoxSighting sighting = WatchBox(
      [&] {
        // Cases without flags must really leave the argument out; passing MbOk instead would not
        // test the short form.
        result = c.flags ? boxes.ShowMessageBox(c.title, c.text, *c.flags)
                         : boxes.ShowMessageBox(c.title, c.text);
      },
      [&](HWND box) {
        title = WindowText(box);
        text = MessageText(box);
        buttons = VisibleButtons(box);
        icon = ShownIcon(box);
      },
      c.answer);

  ASSERT_TRUE(sighting.seen);
  EXPECT_TRUE(sighting.answeredAsAsked);
  EXPECT_EQ(result, c.expected);
  EXPECT_EQ(title, c.title);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(buttons, c.buttons);
  // System icons are shared, so loading one again gives the same handle and comparing handles is
  // enough.
  EXPECT_EQ(icon, c.icon ? LoadIconA(nullptr, c.icon) : nullptr);
}

// ConfirmationNo and ConfirmationEnterAtOnceIsNo expect the same result for different reasons: the
// first checks what a click on No returns, the second which button has the focus when the box
// opens.
const AnswerCase AnswerCases[] = {
    {"ConfirmationYes", ProgramTitle, ConfirmText, ConfirmFlags, Answer::ClickYes, IdYes,
     {IDYES, IDNO}, IDI_WARNING},
    {"ConfirmationNo", ProgramTitle, ConfirmText, ConfirmFlags, Answer::ClickNo, IdNo,
     {IDYES, IDNO}, IDI_WARNING},
    // No is the default button: Enter at once must not take the sensor out.
    {"ConfirmationEnterAtOnceIsNo", ProgramTitle, ConfirmText, ConfirmFlags,
     Answer::PressEnter, IdNo, {IDYES, IDNO}, IDI_WARNING},
    {"PortError", PortErrorTitle, PortErrorText, MbIconError, Answer::ClickOk, IdOk, {IDOK},
     IDI_ERROR},
    {"OperatingModeEnter", ProgramTitle, OperatingModeText, MbOk, Answer::PressEnter, IdOk,
     {IDOK}, nullptr},
    {"ShortFormIsOk", ProgramTitle, NoLinkText, std::nullopt, Answer::ClickOk, IdOk, {IDOK},
     nullptr},
};

INSTANTIATE_TEST_SUITE_P(Boxes, MessageBoxAnswers, ::testing::ValuesIn(AnswerCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cfg::test
