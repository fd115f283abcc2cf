// The readout in its 24-point bold: the number of every readout the reader
// puts there is shown whole, from its first character.
#include <string>

#include "WindowFixture.h"
#include "win32/ControlSubclass.h"

namespace cfg::test {
namespace {

struct ReadoutCase {
  const char* name;
  const char* text;
};

void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.name; }

class Readout : public WindowFixture, public ::testing::WithParamInterface<ReadoutCase> {
 protected:
  HWND Field() { return Handle(assigned.temperatureField); }

  // Width of a text in the field's own font.
  LONG Width(const std::string& text) {
    HDC dc = GetDC(Field());
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(Field(), WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(Field(), dc);
    return extent.cx;
  }
};

// The eight characters of a temperature report and the last nine of a data
// report, as the module writes them (the sign, then the unit behind a space).
TEST_P(Readout, ShowsItsNumberWholeFromTheFirstCharacter) {
  const std::string text = GetParam().text;
  display->SetText(assigned.temperatureField, text);
  Pump();
  EXPECT_EQ(display->GetText(assigned.temperatureField), text) << "the text stays as it came";
  RECT format{};
  SendMessageA(Field(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const std::string number = text.substr(0, text.rfind(' '));  // without the unit
  EXPECT_LE(Width(number), format.right - format.left)
      << "\"" << number << "\" is cut: " << Width(number) << " pixels in "
      << format.right - format.left;
  EXPECT_EQ(LOWORD(SendMessageA(Field(), EM_CHARFROMPOS, 0, MAKELPARAM(format.left, format.top + 1))), 0)
      << "the view starts at the first character";
}

INSTANTIATE_TEST_SUITE_P(Display, Readout,
                         ::testing::Values(ReadoutCase{"TemperatureReport", "+20.99 C"},
                                           ReadoutCase{"TemperatureReportBelowZero", "-20.99 C"},
                                           ReadoutCase{"DataReport", " +20.99 C"},
                                           ReadoutCase{"DataReportBelowZero", " -20.99 C"},
                                           ReadoutCase{"DataReportOneDigit", "  +8.50 C"}),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadoutMargins : public WindowFixture {};

TEST_F(ReadoutMargins, StayNarrowAcrossANewFont) {
  HWND field = Handle(assigned.temperatureField);
  SendMessageA(field, WM_SETFONT, SendMessageA(field, WM_GETFONT, 0, 0), TRUE);
  const LRESULT margins = SendMessageA(field, EM_GETMARGINS, 0, 0);
  EXPECT_EQ(LOWORD(margins), ReadoutMarginPixels);
  EXPECT_EQ(HIWORD(margins), ReadoutMarginPixels);
}

}  // namespace
}  // namespace cfg::test
