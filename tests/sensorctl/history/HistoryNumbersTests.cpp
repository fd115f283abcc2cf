// The history's exact numbers (hundredths, their mean) and the times that
// sensorctl history and the page take.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "sensorctl/history/Hundredths.h"
#include "sensorctl/history/TimeText.h"

namespace cfg::history {
namespace {

// More than two decimals are rounded half away from zero: 21.375 gives 2138 and -21.375 gives
// -2138, while 21.374 falls to 2137. A point needs digits on both sides, and a number too large
// for 64 bits gives nothing instead of wrapping.
TEST(Hundredths, OfTheSensorsDecimalsExactly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> hundredths;
  } cases[] = {
      {"21.18", 2118},  {"-5.25", -525}, {"-3", -300},      {"21.5", 2150},      {"0.01", 1},
      {"-0.00", 0},     {"+21.37", 2137}, {"21.375", 2138}, {"-21.375", -2138},  {"21.374", 2137},
      {"", std::nullopt}, {"-", std::nullopt}, {"21.", std::nullopt}, {".5", std::nullopt},
      {"21,5", std::nullopt}, {"2x", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(HundredthsOf(c.text), c.hundredths) << c.text;
}

// Below one whole degree the sign can't come from the whole part: -5 / 100 is 0 in integers, yet
// the text must be "-0.05".
TEST(Hundredths, WrittenWithTwoDecimals) {
  EXPECT_EQ(HundredthsText(2118), "21.18");
  EXPECT_EQ(HundredthsText(-5), "-0.05");
  EXPECT_EQ(HundredthsText(-500), "-5.00");
  EXPECT_EQ(HundredthsText(0), "0.00");
  EXPECT_EQ(HundredthsText(7), "0.07");
}

// Takes a sum in hundredths and a count. -2 over 3 is -0.67 hundredths, which rounds to -1 and is
// written "-0.01". A count of zero gives an empty text, not a division by zero.
TEST(Hundredths, MeanIsRoundedHalfAwayFromZeroWithoutADouble) {
  EXPECT_EQ(MeanText(6355, 3), "21.18");   // 21.1833...
  EXPECT_EQ(MeanText(4237, 2), "21.19");   // 21.185: half up
  EXPECT_EQ(MeanText(-4237, 2), "-21.19"); // half away from zero below it too
  EXPECT_EQ(MeanText(-1, 3), "0.00");      // -0.0033...: no "-0.00"
  EXPECT_EQ(MeanText(-2, 3), "-0.01");
  EXPECT_EQ(MeanText(0, 0), "");
  // A year of readings at one a second, each 0.01 above 20: a double's sum would drift.
  const std::uint64_t year = 365ULL * 24 * 3600;
  // The sum is 31,536,000 * 2001 = 63,103,536,000, past 32 bits, hence the cast before
  // multiplying.
  EXPECT_EQ(MeanText(static_cast<std::int64_t>(year) * 2001, year), "20.01");
}

TEST(TimeText, LengthsAreAWholeNumberAndAUnit) {
  EXPECT_EQ(DurationMs("30s"), 30'000);
  EXPECT_EQ(DurationMs("10m"), 600'000);
  EXPECT_EQ(DurationMs("24h"), 86'400'000);
  EXPECT_EQ(DurationMs("7d"), 604'800'000);
  EXPECT_EQ(DurationMs("2w"), 1'209'600'000);
  // A year is 365 days flat, with no leap days: ten are 3650 days. 101y in the list below is
  // refused though its form is right, so there is an upper limit too.
  EXPECT_EQ(DurationMs("10y"), 3650LL * 86'400'000);
  for (const char* bad : {"", "h", "0h", "-1h", "1.5h", "1H", "10", "1 h", "101y", "99999999999999d"})
    EXPECT_FALSE(DurationMs(bad)) << bad;
}

// Times without an offset are read in the local zone, so the zone is fixed for each test. TZ
// belongs to the whole process and must be put back for the tests that follow; `had_` tells a TZ
// that was unset from one that was empty.
class TimeTextInAZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    saved_ = zone ? zone : "";
    had_ = zone != nullptr;
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
  }
  void TearDown() override {
    if (had_) ::setenv("TZ", saved_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  std::string saved_;
  bool had_ = false;
};

// A length counts back from `now`, and bare digits are Unix milliseconds. An offset is subtracted
// to reach UTC: 03:30 at -0430 is 08:00Z.
TEST_F(TimeTextInAZone, InstantsInEveryFormTheyAreGiven) {
  const std::int64_t now = 1'798'185'600'000;  // 2026-12-25T08:00:00Z
  struct Case {
    const char* text;
    std::int64_t ms;
  } cases[] = {
      {"now", now},
      {"24h", now - 86'400'000},
      {"1798185600000", 1'798'185'600'000},
      {"2026-12-25T08:00:00Z", 1'798'185'600'000},
      {"2026-12-25T08:00Z", 1'798'185'600'000},
      {"2026-12-25T09:00:00+01:00", 1'798'185'600'000},
      {"2026-12-25T03:30:00-0430", 1'798'185'600'000},
      {"2026-12-25T08:00:00.250Z", 1'798'185'600'250},
      {"2026-12-25 09:00", 1'798'185'600'000},      // Berlin in winter: UTC+1
      {"2026-07-01T10:00", 1'782'892'800'000},      // and in summer: UTC+2
      {"2026-12-25", 1'798'153'200'000},            // local midnight
      {"2024-02-29T00:00Z", 1'709'164'800'000},
  };
  for (const Case& c : cases) {
    const auto ms = InstantMs(c.text, now);
    EXPECT_TRUE(ms) << c.text << ": " << ms.Failure().message;
    // EXPECT_TRUE carries on after a failure, so the value is read only when there is one.
    if (ms) {
      EXPECT_EQ(*ms, c.ms) << c.text;
    }
  }
  // These have nearly the right form but name no real time: 2025 has no 29 February, while 2024
  // above has one.
  for (const char* bad : {"yesterday", "2026-13-01", "2026-02-30", "2025-02-29", "2026-12-25T24:00",
                          "2026-12-25T08:00:00+25:00", "2026-12-25T08", "2026-12-25X", "-5h", ""}) {
    const auto ms = InstantMs(bad, now);
    EXPECT_FALSE(ms) << bad;
    EXPECT_NE(ms.Failure().message.find("not a time"), std::string::npos) << bad;
    EXPECT_EQ(ms.Failure().code, core::WrongUsage) << bad;
  }
}

}  // namespace
}  // namespace cfg::history
