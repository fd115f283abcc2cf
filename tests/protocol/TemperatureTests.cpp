// The temperature as a number, read from the readout fields of the reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "protocol/TemperatureValue.h"

namespace cfg::test {
namespace {

struct ReadoutCase {
  const char* name;
  std::string readout;
  std::optional<std::string> expected;  // the decimal, normalised
};

// The double a correctly rounded conversion gives for a decimal (glibc's
// strtod is one), which is what every output prints back.
double Nearest(const std::string& decimal) { return std::strtod(decimal.c_str(), nullptr); }

void ExpectTemperature(const std::optional<Temperature>& value, const std::string& decimal,
                       const std::string& readout) {
  ASSERT_TRUE(value) << readout;
  EXPECT_EQ(value->decimal, decimal) << readout;
  EXPECT_EQ(value->celsius, Nearest(decimal)) << readout;
}

void PrintTo(const ReadoutCase& c, std::ostream* os) { *os << c.name; }

class Readout : public ::testing::TestWithParam<ReadoutCase> {};

TEST_P(Readout, GivesTheNumberOrNone) {
  const auto& c = GetParam();
  const auto value = TemperatureOfReadout(c.readout);
  ASSERT_EQ(value.has_value(), c.expected.has_value()) << c.readout;
  if (value) ExpectTemperature(value, *c.expected, c.readout);
}

INSTANTIATE_TEST_SUITE_P(
    Temperature, Readout,
    ::testing::Values(
        ReadoutCase{"SignedWithUnit", "+21.37 C", "21.37"},
        ReadoutCase{"NegativeWithUnit", "-05.50 C", "-5.50"},
        ReadoutCase{"PaddedNoUnit", "   21.5 ", "21.5"},
        ReadoutCase{"Integer", "-3", "-3"},
        ReadoutCase{"CommaDecimal", "21,25C", "21.25"},
        ReadoutCase{"DegreeSignAndUnit", "+21.37\xB0" "C", "21.37"},
        ReadoutCase{"DegreeSignAlone", "18.0 \xB0", "18.0"},
        ReadoutCase{"LeadingZerosGoTheUnitsDigitStays", "+00.05 C", "0.05"},
        ReadoutCase{"NegativeBelowOne", "-0.25", "-0.25"},
        ReadoutCase{"TheSensorsDecimalsStay", "+21.00 C", "21.00"},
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
  ExpectTemperature(TemperatureReportValue("+21.37 C"), "21.37", "+21.37 C");
  // Characters after the field are the log's alone.
  ExpectTemperature(TemperatureReportValue("-01.25 C battery ok"), "-1.25", "-01.25 C battery ok");
  // Cut short: "+21.3" would parse, but the field is not all there.
  EXPECT_FALSE(TemperatureReportValue("+21.3"));
  EXPECT_FALSE(TemperatureReportValue(""));
  // A number longer than the field is no number: its first digits were a wrong one.
  EXPECT_FALSE(TemperatureReportValue("+99999999999999999999 C"));
  EXPECT_FALSE(TemperatureReportValue("+1234567.5 C"));
  EXPECT_FALSE(TemperatureReportValue("+21.0000000 C"));
  ExpectTemperature(TemperatureReportValue("+9999999 C"), "9999999", "+9999999 C");  // the whole field
  ExpectTemperature(TemperatureReportValue("+21.37 C."), "21.37", "+21.37 C.");
}

TEST(Temperature, DataReportTakesItsLastNineCharacters) {
  ExpectTemperature(DataReportValue("3 10 +21.50 C"), "21.50", "3 10 +21.50 C");
  ExpectTemperature(DataReportValue("4 15xyz  -2.00 C"), "-2.00", "4 15xyz  -2.00 C");  // longer: the tail counts
  EXPECT_FALSE(DataReportValue("3 10+21.5 C"));  // shorter than front and readout
  EXPECT_FALSE(DataReportValue("3 10 ++21.5 C"));
  EXPECT_FALSE(DataReportValue("3 10 +12345678.5 C"));  // the last nine hold the number's tail only
  ExpectTemperature(DataReportValue("3 10 x +21.50 C"), "21.50", "3 10 x +21.50 C");
}

// Every value the sensor can report, -40.00 to +85.00 in hundredths, as
// the sensor writes it ("%+6.2f C"): the decimal with its two digits, and
// the double nearest to it. Adding digit times scale per digit misses the
// nearest double for thousands of them (20.98 became 20.979999999999997).
TEST(Temperature, EveryTwoDecimalReadingIsTheNearestDouble) {
  int wrong = 0;
  for (int hundredths = -4000; hundredths <= 8500; ++hundredths) {
    const int whole = std::abs(hundredths) / 100, fraction = std::abs(hundredths) % 100;
    char readout[16], decimal[16];
    std::snprintf(readout, sizeof readout, "%c%d.%02d C", hundredths < 0 ? '-' : '+', whole, fraction);
    std::snprintf(decimal, sizeof decimal, "%s%d.%02d", hundredths < 0 ? "-" : "", whole, fraction);
    const std::string field = std::string(8 - std::min<std::size_t>(8, std::strlen(readout)), ' ') + readout;
    const auto value = TemperatureReportValue(field);
    if (!value || value->decimal != decimal || value->celsius != Nearest(decimal)) {
      if (++wrong <= 5) ADD_FAILURE() << "\"" << field << "\" gives " << (value ? value->decimal : "none");
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace cfg::test
