// Bytes on the wire for every command, and the texts' single-byte encoding.
#include <gtest/gtest.h>

#include "protocol/ReportFields.h"
#include "window/ResponseReader.h"
#include "window/Sender.h"
#include "fakes/SensorFixture.h"

namespace cfg::test {
namespace {

// Compares raw bytes because the module's texts must have one byte per letter. If the compiler
// stored the literals as UTF-8, each Cyrillic letter would take two bytes and the comparison would
// fail.
TEST(Protocol, TextsReachTheBinaryAsWindows1251) {
  const std::string delivered = PacketDeliveredText;
  const Bytes expected{0xCF, 0xE0, 0xEA, 0xE5, 0xF2, 0x20, 0xEF, 0xE5, 0xF0,
                       0xE5, 0xE4, 0xE0, 0xED, 0x20, 0x20, 0x20, 0x20, 0x20};
  EXPECT_EQ(Bytes(delivered.begin(), delivered.end()), expected);
  // "Ё" family and the Cyrillic Er of "Р1" are single bytes too.
  EXPECT_EQ(std::string("ёР"), std::string("\xB8\xD0"));
}

// One control press with the list selections before it and the writes it must cause; an empty list
// of writes means that the press sends nothing.
struct WireCase {
  const char* name;
  ControlId control;
  std::string channel;  // selected in ChannelCombo before the press
  std::string period;
  std::vector<Bytes> writes;  // exact write boundaries
};

// GoogleTest finds this by argument type and prints the name; otherwise a failure would dump the
// bytes of the struct.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }


class Wire : public SensorFixture, public ::testing::WithParamInterface<WireCase> {};

TEST_P(Wire, ControlSendsExactlyTheseWrites) {
  const auto& c = GetParam();
  FakeDevice& module = ConnectTo("COM5");
  display.SetText(ChannelCombo, c.channel);
  display.SetText(PeriodCombo, c.period);
  // Lets the exit action past its question, so that its write is reached.
  boxes.answers = {IdYes};
  controller().HandleControlEvent(c.control);
  // Compares write by write: sending 0x42, 0x03, 0x0A as one block of three bytes would fail.
  EXPECT_EQ(module.writes, c.writes);
}

// Selections travel as one byte holding the number, not as digits: period "60" becomes 0x3C, and
// an empty selection becomes 0x00. Plus and minus share the letter 0x43 and differ in the byte
// behind it. The case names become test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Protocol, Wire,
    ::testing::Values(
        WireCase{"SendChannel3Period10", SendButton, "3", "10", {{0x42}, {0x03}, {0x0A}}},
        WireCase{"SendChannel6Period60", SendButton, "6", "60", {{0x42}, {0x06}, {0x3C}}},
        WireCase{"SendChannel1Period1", SendButton, "1", "1", {{0x42}, {0x01}, {0x01}}},
        WireCase{"SendWithNoPeriodSelected", SendButton, "4", "", {{0x42}, {0x04}, {0x00}}},
        WireCase{"Plus", PlusButton, "1", "1", {{0x43}, {0x01}}},
        WireCase{"Minus", MinusButton, "1", "1", {{0x43}, {0x00}}},
        WireCase{"Read", ReadButton, "1", "1", {{0x44}}},
        WireCase{"Write", WriteButton, "1", "1", {{0x45}}},
        WireCase{"ExitConfirmed", ExitButton, "1", "1", {{0x52}}},
        WireCase{"PortChange", PortCombo, "1", "1", {}},  // nothing selected: nothing opens
        WireCase{"ChannelChoice", ChannelCombo, "1", "1", {}},
        WireCase{"PeriodChoice", PeriodCombo, "1", "1", {}},
        WireCase{"StatusTextHasNoAction", PortStatusText, "1", "1", {}},
        WireCase{"LogHasNoAction", LogBox, "1", "1", {}},
        WireCase{"AssignedIdentifierHasNoAction", TestControls.temperatureField, "1", "1", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A text shorter than the requested length comes back whole, without padding. The reader tests
// show where the lengths matter: eight leading characters for a temperature report, nine trailing
// ones for a data report.
TEST(ReportFieldsText, FirstAndLastCharacters) {
  EXPECT_EQ(FirstChars("abcdefghij", 8), "abcdefgh");
  EXPECT_EQ(FirstChars("abc", 8), "abc");
  EXPECT_EQ(LastChars("abcdefghij", 9), "bcdefghij");
  EXPECT_EQ(LastChars("abc", 9), "abc");
  EXPECT_EQ(LastChars("", 9), "");
}

TEST(ReportFieldsText, TrimDropsOnlySpaces) {
  EXPECT_EQ(TrimSpaces(" 5"), "5");
  EXPECT_EQ(TrimSpaces("5 "), "5");
  EXPECT_EQ(TrimSpaces("  "), "");
  // A tab is not a space here, so a field containing one will not match a list item.
  EXPECT_EQ(TrimSpaces("\t5"), "\t5");
}

// The text ends at the first zero or at the given count, whichever comes first; with count 1 the
// zero is never reached.
TEST(ReportFieldsText, BytesEndAtTheFirstZero) {
  const std::uint8_t bytes[] = {'4', '2', 0, '7'};
  EXPECT_EQ(TextOfBytes(bytes, 4), "42");
  EXPECT_EQ(TextOfBytes(bytes, 1), "4");
  EXPECT_EQ(TextOfBytes(bytes, 0), "");
}

}  // namespace
}  // namespace cfg::test
