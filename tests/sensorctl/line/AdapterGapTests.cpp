// The report gap on a port whose adapter has a latency timer: the default
// keeps its margin over a longer timer, and a gap the user gave stands.
#include <gtest/gtest.h>

#include <optional>

#include "sensorctl/line/AdapterGap.h"
#include "sensorctl/cli/CommonOptions.h"

namespace cfg::line {
namespace {

TEST(AdapterGap, TheDefaultGapKeepsItsMarginOverTheAdaptersTimer) {
  // (the gap, whether it was given, the adapter's latency timer, the gap on the port)
  const struct {
    int gap;
    bool given;
    std::optional<int> latency;
    int onPort;
  } cases[] = {
      {cli::DefaultReportGapMs, false, std::nullopt, cli::DefaultReportGapMs},
      {cli::DefaultReportGapMs, false, 1, cli::DefaultReportGapMs},
      {cli::DefaultReportGapMs, false, DefaultLatencyTimerMs, cli::DefaultReportGapMs},
      {cli::DefaultReportGapMs, false, 24, 24 + LatencyMarginMs},
      {cli::DefaultReportGapMs, false, 255, 255 + LatencyMarginMs},
      {5, true, 24, 5},
      {100, true, 255, 100},
      {2, true, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "gap " << c.gap << (c.given ? " given" : "") << ", timer "
                                      << c.latency.value_or(-1));
    const LineTiming timing{cli::DefaultAnswerTimeoutMs, c.gap, c.given};
    const LineTiming onPort = TimingForLatency(timing, c.latency);
    EXPECT_EQ(onPort.reportGapMs, c.onPort);
    EXPECT_EQ(onPort.answerTimeoutMs, cli::DefaultAnswerTimeoutMs);
    EXPECT_EQ(onPort.gapGiven, c.given);
  }
}

}  // namespace
}  // namespace cfg::line
