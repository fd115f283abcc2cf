// Colors answered to the controls and the shared brushes behind them.
#include "WindowFixture.h"

namespace cfg::test {
namespace {

class Colors : public WindowFixture {
 protected:
  struct Answer {
    HBRUSH brush;
    COLORREF text;
    COLORREF background;
  };
  // Asks the window for a control's colors as the control does when it paints.
  Answer Ask(ControlId id, UINT message = WM_CTLCOLORSTATIC) {
    HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, RGB(1, 2, 3));
    SetBkColor(dc, RGB(4, 5, 6));
    auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(window->Handle(), message, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Handle(id))));
    Answer answer{brush, GetTextColor(dc), GetBkColor(dc)};
    DeleteDC(dc);
    return answer;
  }
  BrushTable& brushes() { return window->Brushes(); }
};

TEST_F(Colors, StartUpColorsAndTheirBrushes) {
  EXPECT_EQ(brushes().Size(), 2u);
  EXPECT_EQ(brushes().References(PendingColor), 2);
  EXPECT_EQ(brushes().References(ReadoutColor), 1);

  const Answer label = Ask(assigned.channelLabel);
  EXPECT_EQ(label.brush, brushes().Find(PendingColor));
  EXPECT_EQ(label.background, PendingColor);
  EXPECT_EQ(label.text, RGB(1, 2, 3));  // no text color: the default stays

  const Answer readout = Ask(assigned.temperatureField);
  EXPECT_EQ(readout.brush, brushes().Find(ReadoutColor));
  EXPECT_EQ(readout.background, RGB(0, 255, 255));

  LOGBRUSH logBrush{};
  ASSERT_TRUE(GetObjectA(label.brush, sizeof logBrush, &logBrush));
  EXPECT_EQ(logBrush.lbColor, RGB(255, 158, 145));
}

TEST_F(Colors, TextColorAloneDrawsOnTheButtonFace) {
  display->SetColor(PortStatusText, ColorKind::Text, ErrorColor);
  const Answer status = Ask(PortStatusText);
  EXPECT_EQ(status.text, RGB(255, 0, 0));
  EXPECT_EQ(status.background, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(status.brush, GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(brushes().Size(), 2u);  // no brush of its own
}

TEST_F(Colors, ControlWithNoColorGetsTheDefaultProcessing) {
  const Answer plain = Ask(assigned.linkStatusText);
  HDC dc = CreateCompatibleDC(nullptr);
  const auto expected = reinterpret_cast<HBRUSH>(
      DefWindowProcA(window->Handle(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(Handle(assigned.linkStatusText))));
  EXPECT_EQ(plain.brush, expected);
  EXPECT_EQ(plain.text, GetTextColor(dc));
  DeleteDC(dc);
}

TEST_F(Colors, ConfirmingBothLabelsSharesOneBrushAndFreesThePendingOne) {
  HBRUSH pending = brushes().Find(PendingColor);
  display->SetColor(assigned.channelLabel, ColorKind::Background, ConfirmedColor);
  EXPECT_EQ(brushes().References(PendingColor), 1);
  display->SetColor(assigned.periodLabel, ColorKind::Background, ConfirmedColor);
  EXPECT_EQ(brushes().References(ConfirmedColor), 2);
  EXPECT_EQ(brushes().References(PendingColor), 0);
  EXPECT_EQ(brushes().Find(PendingColor), nullptr);
  EXPECT_EQ(GetObjectType(pending), 0u);  // deleted
  EXPECT_EQ(Ask(assigned.periodLabel).brush, brushes().Find(ConfirmedColor));

  // Setting the color it already has keeps one reference per control.
  display->SetColor(assigned.periodLabel, ColorKind::Background, ConfirmedColor);
  EXPECT_EQ(brushes().References(ConfirmedColor), 2);
}

TEST_F(Colors, ReadoutSwitchesBetweenAdjustedAndReadout) {
  for (int i = 0; i < 3; ++i) {
    display->SetColor(assigned.temperatureField, ColorKind::Background, AdjustedColor);
    display->SetColor(assigned.temperatureField, ColorKind::Background, ReadoutColor);
  }
  EXPECT_EQ(brushes().References(ReadoutColor), 1);
  EXPECT_EQ(brushes().References(AdjustedColor), 0);
  EXPECT_EQ(brushes().Size(), 2u);
}

TEST_F(Colors, DestroyingAControlReleasesItsBrushAndEvents) {
  SendMessageA(Handle(SendButton), BM_CLICK, 0, 0);
  events.Add({EventKind::ControlEvent, assigned.temperatureField, 0, 14000});
  DestroyWindow(Handle(assigned.temperatureField));
  EXPECT_EQ(brushes().References(ReadoutColor), 0);
  const auto left = ControlEvents();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].data, SendButton);
  // Operations on it now do nothing.
  display->SetColor(assigned.temperatureField, ColorKind::Background, ReadoutColor);
  EXPECT_EQ(display->GetText(assigned.temperatureField), "");
  EXPECT_EQ(brushes().References(ReadoutColor), 0);
}

// Controls without a subclass of the window layer's own are forgotten
// through their parent's WM_PARENTNOTIFY.
TEST_F(Colors, DestroyingALabelReleasesItsBrushAndEvents) {
  SendMessageA(Handle(SendButton), BM_CLICK, 0, 0);
  events.Add({EventKind::ControlEvent, assigned.channelLabel, 0, 0});
  DestroyWindow(Handle(assigned.channelLabel));
  EXPECT_EQ(brushes().References(PendingColor), 1);  // the period label's
  const auto left = ControlEvents();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].data, SendButton);
  display->SetColor(assigned.channelLabel, ColorKind::Background, PendingColor);
  display->SetText(assigned.channelLabel, "x");
  EXPECT_EQ(display->GetText(assigned.channelLabel), "");
  EXPECT_EQ(brushes().References(PendingColor), 1);
  // The window's other controls still count.
  EXPECT_EQ(window->Controls().Handles().size(), 14u);
}

TEST_F(Colors, AFocusedListThatIsDestroyedRaisesNothing) {
  SetFocus(Handle(ChannelCombo));
  ASSERT_EQ(GetFocus(), Handle(ChannelCombo));
  Pump();
  Drain();
  DestroyWindow(Handle(ChannelCombo));  // it loses the focus on the way
  Pump();
  EXPECT_TRUE(ControlEvents().empty());
  EXPECT_EQ(display->GetText(ChannelCombo), "");
}

TEST_F(Colors, LogBackgroundGoesToTheRichEdit) {
  HWND log = Handle(LogBox);
  // EM_SETBKGNDCOLOR answers the color it replaces.
  const LRESULT previous = SendMessageA(log, EM_SETBKGNDCOLOR, 0, RGB(1, 1, 1));
  EXPECT_EQ(static_cast<COLORREF>(previous), RGB(204, 252, 12));
  EXPECT_EQ(brushes().References(LogColor), 0);  // the rich edit paints its own
}

TEST_F(Colors, ButtonsAndListsIgnoreColors) {
  display->SetColor(SendButton, ColorKind::Background, ErrorColor);
  display->SetColor(PortCombo, ColorKind::Text, ErrorColor);
  EXPECT_EQ(brushes().References(ErrorColor), 0);
}

}  // namespace
}  // namespace cfg::test
