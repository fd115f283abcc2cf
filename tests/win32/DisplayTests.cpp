// The display operations on the real controls, and which changes become events.
#include <string>

#include "fakes/ExpectedTexts.h"
#include "WindowFixture.h"

namespace cfg::test {
namespace {

class Display : public WindowFixture {};

struct SelectCase {
  const char* name;
  ControlId list;
  int selectedBefore;
  std::string text;
  std::string shownAfter;
};

void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

class SelectByText : public Display, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SelectByText, SelectsTheFirstWholeMatchIgnoringCase) {
  const auto& c = GetParam();
  for (const char* port : {"COM1", "COM3", "COM12"}) display->AddItem(PortCombo, -1, port);
  display->SelectItem(c.list, c.selectedBefore);
  display->SetText(c.list, c.text);
  EXPECT_EQ(display->GetText(c.list), c.shownAfter);
  EXPECT_TRUE(ControlEvents().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Display, SelectByText,
    ::testing::Values(SelectCase{"OneIsNotTen", PeriodCombo, 3, "1", "1"},
                      SelectCase{"Sixty", PeriodCombo, 0, "60", "60"},
                      SelectCase{"NoMatchKeepsSelection", PeriodCombo, 2, "7", "5"},
                      SelectCase{"EmptySelectsNone", ChannelCombo, 3, "", ""},
                      SelectCase{"LowerCasePortName", PortCombo, 0, "com3", "COM3"},
                      SelectCase{"PrefixIsNoMatch", PortCombo, 0, "COM", "COM1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Display, GetTextOfAnEmptyOrUnselectedListIsEmpty) {
  EXPECT_EQ(display->GetText(PortCombo), "");
  display->AddItem(PortCombo, -1, "COM5");
  display->SelectItem(PortCombo, 0);
  EXPECT_EQ(display->GetText(PortCombo), "COM5");
  display->SelectItem(PortCombo, -1);
  EXPECT_EQ(display->GetText(PortCombo), "");
  display->SelectItem(PortCombo, 0);
  display->ClearItems(PortCombo);
  EXPECT_EQ(display->GetText(PortCombo), "");
  EXPECT_EQ(SendMessageA(Handle(PortCombo), CB_GETCOUNT, 0, 0), 0);
}

TEST_F(Display, LogGrowsNewestLineOnTop) {
  display->AddItem(LogBox, 0, "+20.00 C");
  display->AddItem(LogBox, 0, "+21.50 C");
  display->AddItem(LogBox, 0, "");
  Pump();  // the log's paint puts the lines in
  HWND log = Handle(LogBox);
  EXPECT_EQ(SendMessageA(log, EM_GETLINECOUNT, 0, 0), 4);  // and an empty last paragraph
  auto line = [&](int index) {
    char buffer[64] = {};
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer - 1;
    const LRESULT length = SendMessageA(log, EM_GETLINE, index, reinterpret_cast<LPARAM>(buffer));
    std::string text(buffer, static_cast<std::size_t>(length));
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    return text;
  };
  EXPECT_EQ(line(0), "");
  EXPECT_EQ(line(1), "+21.50 C");
  EXPECT_EQ(line(2), "+20.00 C");
  EXPECT_EQ(line(3), "");
  EXPECT_TRUE(ControlEvents().empty());
}

TEST_F(Display, CyrillicTextsArriveAsTheyAre) {
  display->SetText(assigned.linkStatusText, test::PacketDelivered);
  EXPECT_EQ(display->GetText(assigned.linkStatusText), test::PacketDelivered);
  display->AddItem(LogBox, 0, "+20 град");
  Pump();
  char buffer[32] = {};
  *reinterpret_cast<WORD*>(buffer) = sizeof buffer - 1;
  SendMessageA(Handle(LogBox), EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer));
  EXPECT_EQ(std::string(buffer, 8), "+20 град");
}

TEST_F(Display, UnknownIdentifierDoesNothing) {
  for (ControlId unknown : {0, 2, 999}) {
    display->SetText(unknown, "x");
    display->AddItem(unknown, -1, "x");
    display->SetColor(unknown, ColorKind::Background, ErrorColor);
    EXPECT_EQ(display->GetText(unknown), "");
  }
  EXPECT_EQ(window->Brushes().References(ErrorColor), 0);
}

TEST_F(Display, ProgramChangesRaiseNoControlEvent) {
  display->SetText(assigned.temperatureField, "+22.00 C");
  display->SetText(PeriodCombo, "30");
  display->SelectItem(ChannelCombo, 4);
  display->AddItem(LogBox, 0, "+22.00 C");
  display->AddItem(PortCombo, -1, "COM7");
  Pump();
  for (const auto& e : ControlEvents())
    ADD_FAILURE() << "event of control " << e.data << ", type " << e.eventType;
  EXPECT_EQ(display->GetText(assigned.temperatureField), "+22.00 C");
}

TEST_F(Display, UserSelectionChangeRaisesExactlyOneEvent) {
  HWND channel = Handle(ChannelCombo);
  SetFocus(channel);
  Drain();
  // A key press on the focused list, as the user makes it.
  SendMessageA(channel, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(channel, WM_KEYUP, VK_DOWN, 0);
  Pump();
  const auto raised = ControlEvents();
  ASSERT_EQ(raised.size(), 1u);
  EXPECT_EQ(raised[0].data, ChannelCombo);
  EXPECT_EQ(raised[0].eventType, 768);
  EXPECT_EQ(raised[0].window, reinterpret_cast<std::uintptr_t>(window->Handle()));
  EXPECT_EQ(display->GetText(ChannelCombo), "2");
}

TEST_F(Display, FocusInAndOutOfTheReadoutRaiseTwoEachThenTheClick) {
  SetFocus(Handle(SendButton));
  Drain();
  SetFocus(Handle(assigned.temperatureField));
  SetFocus(Handle(ReadButton));
  SendMessageA(Handle(ReadButton), BM_CLICK, 0, 0);
  Pump();
  const auto raised = ControlEvents();
  const ControlId field = assigned.temperatureField;
  std::vector<std::pair<ControlId, std::int32_t>> seen;
  for (const auto& e : raised) seen.push_back({e.data, e.eventType});
  EXPECT_EQ(seen, (std::vector<std::pair<ControlId, std::int32_t>>{
                      {field, 14000}, {field, EN_SETFOCUS}, {field, 14001}, {field, EN_KILLFOCUS},
                      {ReadButton, BN_CLICKED}}));
}

TEST_F(Display, RepeatedClickWaitingIsDeliveredOnce) {
  SendMessageA(Handle(SendButton), BM_CLICK, 0, 0);
  SendMessageA(Handle(SendButton), BM_CLICK, 0, 0);
  EXPECT_EQ(ControlEvents().size(), 1u);
  SendMessageA(Handle(SendButton), BM_CLICK, 0, 0);
  EXPECT_EQ(ControlEvents().size(), 1u);  // taken in between: delivered again
}

TEST_F(Display, ListFocusAndOpeningRaiseNothing) {
  HWND port = Handle(PortCombo);
  SetFocus(port);
  SendMessageA(port, CB_SHOWDROPDOWN, TRUE, 0);
  SendMessageA(port, CB_SHOWDROPDOWN, FALSE, 0);
  SetFocus(Handle(SendButton));
  Pump();
  EXPECT_TRUE(ControlEvents().empty());
}

}  // namespace
}  // namespace cfg::test
