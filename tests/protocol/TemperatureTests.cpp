// The temperature as a number, read from the readout fields of the reports.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"

namespace cfg::test {
namespace {

struct ReadoutCase {
  const char* name;
  std::string readout;
  std::optional<double> expected;
};

void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.name; }

class Readout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(Readout, GivesTheNumberOrNone) {
  const auto& c = GetParam();
  const auto value = TemperatureOfReadout(c.readout);
  ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.readout;
  if (value) {
    EXPECT_NEAR(*value, *c.expected, 1e-9) << c.readout;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Temperature, Readout,
    ::testing::Values(
        ReadoutCase{"SignedWithUnit", "+21.37 C", 21.37},
        ReadoutCase{"NegativeWithUnit", "-05.50 C", -5.5},
        ReadoutCase{"PaddedNoUnit", "   21.5 ", 21.5},
        ReadoutCase{"Integer", "-3", -3.0},
        ReadoutCase{"CommaDecimal", "21,25C", 21.25},
        ReadoutCase{"DegreeSignAndUnit", "+21.37\xB0" "C", 21.37},
        ReadoutCase{"DegreeSignAlone", "18.0 \xB0", 18.0},
        ReadoutCase{"Empty", "", std::nullopt},
        ReadoutCase{"SpacesOnly", "        ", std::nullopt},
        ReadoutCase{"SignOnly", "+ C", std::nullopt},
        ReadoutCase{"CutAtThePoint", "+21.", std::nullopt},
        ReadoutCase{"TwoPoints", "21.3.7", std::nullopt},
        ReadoutCase{"TrailingText", "21.37 Cx", std::nullopt},
        ReadoutCase{"UnitBeforeNumber", "C 21.37", std::nullopt},
        ReadoutCase{"NoiseBytes", "\x13\xFF" "21", std::nullopt},
        ReadoutCase{"Fahrenheit", "70.1 F", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Temperature, TemperatureReportNeedsItsWholeReadoutField) {
  EXPECT_NEAR(*TemperatureReportValue("+21.37 C"), 21.37, 1e-9);
  // Characters after the field are the log's alone.
  EXPECT_NEAR(*TemperatureReportValue("-01.25 C battery ok"), -1.25, 1e-9);
  // Cut short: "+21.3" would parse, but the field is not all there.
  EXPECT_FALSE(TemperatureReportValue("+21.3"));
  EXPECT_FALSE(TemperatureReportValue(""));
}

TEST(Temperature, DataReportTakesItsLastNineCharacters) {
  EXPECT_NEAR(*DataReportValue("3 10 +21.50 C"), 21.5, 1e-9);
  EXPECT_NEAR(*DataReportValue("4 15xyz  -2.00 C"), -2.0, 1e-9);  // longer: the tail counts
  EXPECT_FALSE(DataReportValue("3 10+21.5 C"));  // shorter than front and readout
  EXPECT_FALSE(DataReportValue("3 10 ++21.5 C"));
}

}  // namespace
}  // namespace cfg::test
