// Tab and Shift+Tab through the controls, the focus kept across deactivation,
// and Alt+F4 from any control.
#include "WindowFixture.h"
#include "win32/Win32EventSource.h"

namespace cfg::test {
namespace {

class Keyboard : public WindowFixture {
 protected:
  // Sends the command straight to the window procedure, past the message queue and the accelerator
  // table. These tests therefore check only the focus movement; the way from the key to the
  // command has its own test below.
  void Command(WORD command) { SendMessageA(window->Handle(), WM_COMMAND, command, 0); }
  // Gives 0 when no window of this thread has the focus.
  ControlId Focused() {
    HWND focus = GetFocus();
    return focus ? GetWindowLongA(focus, GWL_ID) : 0;
  }
  static bool MessageWaits() {
    MSG message;
    // PM_NOREMOVE leaves the message in the queue, so that the event source under test is the one
    // to fetch it.
    return PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) != FALSE;
  }
};

TEST_F(Keyboard, TabStopsAreTheNonStaticControlsInCreationOrder) {
  std::vector<ControlId> order;
  // The expected order has no static control in it, such as the link status text, though a static
  // can be given the focus by the program.
  for (HWND stop : window->TabStops()) order.push_back(GetWindowLongA(stop, GWL_ID));
  EXPECT_EQ(order, (std::vector<ControlId>{SendButton, ReadButton, WriteButton, ChannelCombo,
                                           PeriodCombo, assigned.temperatureField, PlusButton,
                                           MinusButton, PortCombo, LogBox, ExitButton}));
}

TEST_F(Keyboard, TabStartsAtTheFirstAndWraps) {
  // With no focus there is no current stop to go on from, which is the case that has to begin at
  // the first one.
  SetFocus(nullptr);
  Command(TabForwardCommand);
  EXPECT_EQ(Focused(), SendButton);
  // There are 11 stops, so ten steps from the first end on the last, and the eleventh has to wrap.
  for (int i = 0; i < 10; ++i) Command(TabForwardCommand);
  EXPECT_EQ(Focused(), ExitButton);
  Command(TabForwardCommand);
  EXPECT_EQ(Focused(), SendButton);
}

TEST_F(Keyboard, ShiftTabStartsAtTheLastAndWraps) {
  SetFocus(nullptr);
  Command(TabBackwardCommand);
  EXPECT_EQ(Focused(), ExitButton);
  Command(TabBackwardCommand);
  EXPECT_EQ(Focused(), LogBox);
  SetFocus(Handle(SendButton));
  Command(TabBackwardCommand);
  EXPECT_EQ(Focused(), ExitButton);
}

TEST_F(Keyboard, FocusOnAControlThatIsNoTabStop) {
  SetFocus(Handle(assigned.linkStatusText));
  // Makes sure that the static control really took the focus. Without it the test would run from
  // no focus at all, where a forward Tab goes to the first stop instead of staying.
  ASSERT_EQ(Focused(), assigned.linkStatusText);
  Command(TabForwardCommand);
  EXPECT_EQ(Focused(), assigned.linkStatusText);  // forward: nothing changes
  Command(TabBackwardCommand);
  EXPECT_EQ(Focused(), ExitButton);  // backward: the last
}

TEST_F(Keyboard, RealTabKeyGoesThroughTheAcceleratorTable) {
  ASSERT_EQ(GetActiveWindow(), window->Handle());
  SetFocus(Handle(PeriodCombo));
  // Posted and not sent: accelerators are translated from messages fetched from the queue, and a
  // sent message would go directly to the list's window procedure.
  PostMessageA(Handle(PeriodCombo), WM_KEYDOWN, VK_TAB, 0x000F0001);
  Pump();
  EXPECT_EQ(Focused(), assigned.temperatureField);
  // The key never reached the list as a key: its selection is unchanged and nothing was raised.
  EXPECT_EQ(display->GetText(PeriodCombo), "1");
}

TEST_F(Keyboard, FocusComesBackAfterDeactivation) {
  SetFocus(Handle(ReadButton));
  HWND other = CreateWindowExA(0, "Static", "other", WS_POPUP | WS_VISIBLE, 400, 400, 50, 50,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetActiveWindow(other);
  Pump();
  // Proves that the window was really deactivated. Otherwise the focus would simply never have
  // moved, and the check below would pass without testing its return.
  ASSERT_NE(GetActiveWindow(), window->Handle());
  SetActiveWindow(window->Handle());
  Pump();
  EXPECT_EQ(Focused(), ReadButton);
  DestroyWindow(other);

  std::vector<EventKind> kinds;
  // Only the two activation kinds are compared, in their order; other events raised by the focus
  // changes do not matter here.
  for (const auto& e : Drain())
    if (e.kind == EventKind::Activate || e.kind == EventKind::Deactivate) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<EventKind>{EventKind::Deactivate, EventKind::Activate}));
}

TEST_F(Keyboard, CloseRequestBecomesTheCloseEventAndKeepsTheWindow) {
  // The default handling of SC_CLOSE sends WM_CLOSE, and the default handling of that destroys the
  // window. The window has to stop there and raise an event, which leaves the closing to whoever
  // takes it.
  SendMessageA(window->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
  const auto raised = Drain();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].kind, EventKind::CloseEvent);
  EXPECT_TRUE(IsWindow(window->Handle()));
}

struct CloseKeyCase {
  const char* name;
  ControlId control;
};

void PrintTo(const CloseKeyCase& c, std::ostream* os) { *os << c.name; }

class CloseKey : public Keyboard, public ::testing::WithParamInterface<CloseKeyCase> {};

// Through the main loop's own wake-up: Alt+F4 reaches the window as its
// close however the focused control treats system keys.
TEST_P(CloseKey, AltF4FromTheFocusedControlIsTheCloseEvent) {
  SetFocus(Handle(GetParam().control));
  ASSERT_EQ(GetFocus(), Handle(GetParam().control));
  // Events of the focus change are handled and dropped before the key is posted, since the final
  // comparison allows exactly one event of any kind.
  Pump();
  Drain();
  Win32EventSource source(events, *window);
  // WM_SYSKEYDOWN as the keyboard makes it: F4 with Alt down (bit 29).
  PostMessageA(Handle(GetParam().control), WM_SYSKEYDOWN, VK_F4, 0x203E0001);
  std::vector<EventKind> kinds;
  // Waits only while a message is there, so the test does not sit in WaitForEvent with an empty
  // queue. The limit of ten ends the loop even if messages keep coming.
  for (int wakes = 0; wakes < 10 && MessageWaits(); ++wakes) {
    const LoopWake wake = source.WaitForEvent();
    // The wake-up itself carries nothing about the close; that is read from the event queue by
    // Drain.
    ASSERT_TRUE(std::holds_alternative<PlainWakeUp>(wake));
    for (const auto& e : Drain()) kinds.push_back(e.kind);
  }
  EXPECT_EQ(kinds, std::vector<EventKind>{EventKind::CloseEvent});
  EXPECT_TRUE(IsWindow(window->Handle()));
}

TEST_F(Keyboard, F4WithoutAltClosesNothing) {
  SetFocus(Handle(ChannelCombo));
  Pump();
  Drain();
  Win32EventSource source(events, *window);
  // The same message and key as in the Alt+F4 test, with bit 29 cleared: 0x203E0001 becomes
  // 0x003E0001. The close must depend on that bit and not on the message being WM_SYSKEYDOWN.
  PostMessageA(Handle(ChannelCombo), WM_SYSKEYDOWN, VK_F4, 0x003E0001);
  for (int wakes = 0; wakes < 10 && MessageWaits(); ++wakes) {
    source.WaitForEvent();
    for (const auto& e : Drain()) EXPECT_NE(e.kind, EventKind::CloseEvent);
  }
}

INSTANTIATE_TEST_SUITE_P(Keyboard, CloseKey,
                         ::testing::Values(CloseKeyCase{"ChannelCombo", ChannelCombo},
                                           CloseKeyCase{"PeriodCombo", PeriodCombo},
                                           CloseKeyCase{"PortCombo", PortCombo},
                                           CloseKeyCase{"SendButton", SendButton},
                                           CloseKeyCase{"LogBox", cfg::LogBox}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cfg::test
