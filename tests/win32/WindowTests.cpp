// The window and its controls as start-up builds them.
#include <algorithm>
#include <set>
#include <string>

#include "fakes/ExpectedTexts.h"
#include "WindowFixture.h"

namespace cfg::test {
namespace {

class Window : public WindowFixture {};

TEST_F(Window, ClientAreaIsExactAndTheOuterCornerAtTheOrigin) {
  RECT client{};
  GetClientRect(window->Handle(), &client);
  EXPECT_EQ(client.right - client.left, 308);
  EXPECT_EQ(client.bottom - client.top, 232);
  RECT outer{};
  GetWindowRect(window->Handle(), &outer);
  EXPECT_EQ(outer.left, 0);
  EXPECT_EQ(outer.top, 0);
  // Comparing with the full mask demands both caption and system menu; the next check demands that
  // none of its three bits is set.
  const LONG style = GetWindowLongA(window->Handle(), GWL_STYLE);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), WS_CAPTION | WS_SYSMENU);
  EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);
  EXPECT_TRUE(IsWindowVisible(window->Handle()));

  char title[64] = {};
  GetWindowTextA(window->Handle(), title, sizeof title);
  EXPECT_STREQ(title, test::Title);
}

TEST_F(Window, FontsAreSizedFromPointsAtTheScreenDpi) {
  // The height is points times dpi over 72, rounded and negated: 10 * 96 / 72 = 13.3 gives -13,
  // and 10 * 120 / 72 = 16.7 gives -17. A negative height asks GDI for character height, not cell
  // height.
  EXPECT_EQ(FontHeightForPoints(10, 96), -13);
  EXPECT_EQ(FontHeightForPoints(24, 96), -32);
  EXPECT_EQ(FontHeightForPoints(10, 120), -17);
  EXPECT_EQ(FontHeightForPoints(24, 120), -40);

  HDC screen = GetDC(nullptr);
  // The heights expected of the loaded fonts below, -13 and -32, hold only at 96 dpi.
  ASSERT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  ReleaseDC(nullptr, screen);
  struct Expected {
    HFONT font;
    LONG height;
    LONG weight;
    const char* face;
  };
  for (const Expected& e : {Expected{fonts.button.get(), -13, FW_NORMAL, "Arial"},
                            Expected{fonts.label.get(), -13, FW_NORMAL, "Arial"},
                            Expected{fonts.readout.get(), -32, FW_BOLD, "WST_Engl"}}) {
    // GetObject returns the attributes the font was requested with, so the face name matches even
    // where GDI substitutes another face when drawing.
    LOGFONTA font{};
    ASSERT_TRUE(GetObjectA(e.font, sizeof font, &font));
    EXPECT_EQ(font.lfHeight, e.height) << e.face;
    EXPECT_EQ(font.lfWeight, e.weight) << e.face;
    EXPECT_STREQ(font.lfFaceName, e.face);
  }
  // Button and label fonts agree in height, weight and face, yet they must be two separate
  // objects.
  EXPECT_NE(fonts.button.get(), fonts.label.get());
  // The readout's face need not be installed: the font still exists and is used.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(Handle(assigned.temperatureField), WM_GETFONT, 0, 0)),
            fonts.readout.get());
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(Handle(PortCombo), WM_GETFONT, 0, 0)),
            static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

struct ChildInfo {
  HWND parent;
  std::vector<HWND> children;
};

// EnumChildWindows also visits grandchildren, such as windows that a control creates inside
// itself. Keeping only direct children lets the count be compared with the table. Returning TRUE
// continues the enumeration.
BOOL CALLBACK CollectChild(HWND child, LPARAM lParam) {
  auto* info = reinterpret_cast<ChildInfo*>(lParam);
  if (GetParent(child) == info->parent) info->children.push_back(child);
  return TRUE;
}

TEST_F(Window, ControlsFollowTheTableInOrderPlaceTextAndIdentifier) {
  ChildInfo info{window->Handle(), {}};
  EnumChildWindows(window->Handle(), CollectChild, reinterpret_cast<LPARAM>(&info));
  ASSERT_EQ(info.children.size(), ControlTable.size());

  std::set<LONG> ids;
  for (std::size_t i = 0; i < ControlTable.size(); ++i) {
    const ControlRow& row = ControlTable[i];
    // Position i in the enumeration must be row i of the table, so a control out of order fails
    // the checks on identifier, place or text.
    HWND control = info.children[i];
    SCOPED_TRACE(row.name);
    const LONG id = GetWindowLongA(control, GWL_ID);
    // A fixedId of zero marks a row whose identifier is assigned while the controls are created;
    // for those just the lower bound is known.
    if (row.fixedId) {
      EXPECT_EQ(id, row.fixedId);
    } else {
      EXPECT_GE(id, FirstAssignedId);
    }
    ids.insert(id);

    RECT bounds{};
    GetWindowRect(control, &bounds);
    // GetWindowRect gives screen coordinates, while the table's are relative to the client area.
    // The count of 2 converts both corners of the rectangle.
    MapWindowPoints(nullptr, window->Handle(), reinterpret_cast<POINT*>(&bounds), 2);
    EXPECT_EQ(bounds.left, row.x);
    EXPECT_EQ(bounds.top, row.y);
    EXPECT_EQ(bounds.right - bounds.left, row.width);
    EXPECT_EQ(bounds.bottom - bounds.top, row.height);
    // A drop-down's text is its current selection, so it is checked in the list test instead of
    // against the row.
    if (row.kind != ControlKind::DropDownList && row.kind != ControlKind::ReadOnlyRichEdit) {
      EXPECT_EQ(display->GetText(id), row.text);
    }
  }
  // The set drops duplicates, so equal sizes show that no two controls share an identifier.
  EXPECT_EQ(ids.size(), ControlTable.size());
  EXPECT_EQ(std::string(display->GetText(assigned.channelLabel)), test::ChannelLabelText);
}

TEST_F(Window, ListsStartWithTheirItemsAndFirstSelection) {
  EXPECT_EQ(SendMessageA(Handle(ChannelCombo), CB_GETCOUNT, 0, 0), 6);
  EXPECT_EQ(SendMessageA(Handle(PeriodCombo), CB_GETCOUNT, 0, 0), 8);
  EXPECT_EQ(SendMessageA(Handle(PortCombo), CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(display->GetText(ChannelCombo), "1");
  EXPECT_EQ(display->GetText(PeriodCombo), "1");
  EXPECT_EQ(display->GetText(PortCombo), "");
  std::string periods;
  for (int i = 0; i < 8; ++i) {
    char item[8] = {};
    // CB_GETLBTEXT takes no buffer size. The items have at most two characters, so eight bytes
    // hold each with its terminator.
    SendMessageA(Handle(PeriodCombo), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
    periods += std::string(item) + " ";
  }
  EXPECT_EQ(periods, "1 2 5 10 15 20 30 60 ");
}

TEST_F(Window, ClosedListHeightsAreExactWithAndWithoutVisualStyles) {
  for (bool styles : {false, true}) {
    SCOPED_TRACE(styles ? "visual styles" : "classic");
    // Replaces the window that SetUp built, so the handles must be looked up again in each round.
    Build(styles);
    for (auto [id, height] : {std::pair{ChannelCombo, 20}, {PeriodCombo, 20}, {PortCombo, 24}}) {
      RECT bounds{};
      GetWindowRect(Handle(id), &bounds);
      // For a drop-down list the window rectangle covers the closed control, not the list that
      // drops from it.
      EXPECT_EQ(bounds.bottom - bounds.top, height) << "list " << id;
    }
  }
}

TEST_F(Window, TooltipsAreAttachedToTheButtons) {
  HWND tips = window->Tips().Window();
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(SendMessageA(tips, TTM_GETTOOLCOUNT, 0, 0), 6);
  char text[128] = {};
  TOOLINFOA tool{};
  tool.cbSize = 48;
  tool.hwnd = window->Handle();
  // The tooltip control finds a tool by owner window and uId together. Here uId is the button's
  // handle, not its control identifier.
  tool.uId = reinterpret_cast<UINT_PTR>(Handle(SendButton));
  tool.lpszText = text;
  SendMessageA(tips, TTM_GETTEXTA, sizeof text, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, test::SendButtonTip);
}

}  // namespace
}  // namespace cfg::test
