// How the tool's line cuts what arrives into responses while it awaits an
// answer: reports end at a quiet gap, a zero byte or the length limit, and
// their bytes are never taken for the answer.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "sensorctl/line/ModuleLine.h"

namespace cfg::line {
namespace {

// What the device does at each wait: bytes arrive, the line stays quiet, or
// the device goes away. Past the script the line is quiet for the whole wait.
struct Step {
  enum Kind { Bytes, Quiet, Gone } kind;
  std::string bytes;
};

class ScriptedChannel : public WaitableChannel {
 public:
  explicit ScriptedChannel(std::vector<Step> script) : script_(script.begin(), script.end()) {}

  std::int32_t AvailableInput() override { return static_cast<std::int32_t>(waiting_.size()); }
  std::int32_t Read(std::uint8_t* buffer, std::int32_t count) override {
    std::int32_t n = 0;
    for (; n < count && !waiting_.empty(); ++n) buffer[n] = waiting_[0], waiting_.erase(0, 1);
    return n;
  }
  std::int32_t Write(const std::uint8_t* bytes, std::int32_t count) override {
    written.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count));
    return gone_ ? 0 : count;
  }
  InputWait WaitForInput(int milliseconds) override {
    waits.push_back(milliseconds);
    if (!waiting_.empty()) return InputWait::Input;
    if (gone_) return InputWait::Gone;
    if (script_.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      return InputWait::Quiet;
    }
    const Step step = script_.front();
    script_.pop_front();
    if (step.kind == Step::Gone) return gone_ = true, InputWait::Gone;
    if (step.kind == Step::Quiet) return InputWait::Quiet;
    waiting_ += step.bytes;
    return InputWait::Input;
  }

  std::string written;
  std::vector<int> waits;  // the time of every wait, in order

 private:
  std::deque<Step> script_;
  std::string waiting_;
  bool gone_ = false;
};

Step Arrive(std::string bytes) { return {Step::Bytes, std::move(bytes)}; }
const Step QuietGap{Step::Quiet, {}};
const Step DeviceGone{Step::Gone, {}};

class Line : public ::testing::Test {
 protected:
  Awaited AwaitOn(std::vector<Step> script, const std::string& answers = "YN",
                  LineTiming timing = {50, 20}) {
    channel = std::make_unique<ScriptedChannel>(std::move(script));
    line = std::make_unique<ModuleLine>(*channel, timing);
    line->OnReport([this](const ReceivedResponse& r) { reports.push_back(std::string(1, r.letter) + r.text); });
    return line->Await(answers, answer);
  }

  std::unique_ptr<ScriptedChannel> channel;
  std::unique_ptr<ModuleLine> line;
  std::vector<std::string> reports;
  ReceivedResponse answer;
};

TEST_F(Line, ReportInPiecesIsOneReportAndTheLettersInItAreNotTheAnswer) {
  // An adapter hands the report over in two pieces, no quiet gap between.
  ASSERT_EQ(AwaitOn({Arrive("T+21.3"), Arrive("7 C N"), QuietGap, Arrive("Y")}), Awaited::Answer);
  EXPECT_EQ(answer.letter, 'Y');
  EXPECT_EQ(reports, std::vector<std::string>{"T+21.37 C N"});
}

TEST_F(Line, ReportTextEndsAtAZeroByteButItsBytesAreStillTheReports) {
  EXPECT_EQ(AwaitOn({Arrive(std::string("T+21\0YN", 7)), QuietGap}), Awaited::NoAnswer);
  EXPECT_EQ(reports, std::vector<std::string>{"T+21"});
}

TEST_F(Line, LongReportIsCutAtTheLimitAndItsRestSkipped) {
  const std::string filler(ModuleLine::MaxReportLength + 900, 'a');
  ASSERT_EQ(AwaitOn({Arrive("T" + filler), QuietGap, Arrive("N")}), Awaited::Answer);
  EXPECT_EQ(answer.letter, 'N');
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].size(), 1 + ModuleLine::MaxReportLength);
}

TEST_F(Line, DataReportAskedForIsTheAnswerWithItsText) {
  ASSERT_EQ(AwaitOn({Arrive("\x13&D4 1"), Arrive("5 +21.50 C"), QuietGap}, "DN"), Awaited::Answer);
  EXPECT_EQ(answer.letter, 'D');
  EXPECT_EQ(answer.text, "4 15 +21.50 C");
  EXPECT_TRUE(reports.empty());  // "&" was not asked for: skipped like noise
}

TEST_F(Line, DataReportEndsAGraceAfterItsFieldsAndALongerOneKeepsItsTail) {
  constexpr int Grace = ModuleLine::DataReportGraceMs;
  struct Case {
    const char* name;
    std::vector<Step> script;
    LineTiming timing;
    std::string text;
    std::vector<int> quiet;  // the quiet waits of the report, after the answer's own wait
  };
  const std::vector<Case> cases = {
      {"whole at once", {Arrive("D4 15 +21.50 C")}, {50, 20}, "4 15 +21.50 C", {Grace}},
      {"in two pieces", {Arrive("D4 1"), Arrive("5 +21.50 C")}, {50, 20}, "4 15 +21.50 C",
       {20, Grace}},
      {"longer: its tail within the gap", {Arrive("D4 15 +21.50 C"), Arrive(" tail")}, {50, 20},
       "4 15 +21.50 C tail", {Grace, 20}},
      {"shorter: the gap", {Arrive("D4 15 +21.5")}, {50, 20}, "4 15 +21.5", {20}},
      {"a gap shorter than the grace", {Arrive("D4 15 +21.50 C")}, {50, 1}, "4 15 +21.50 C", {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    ASSERT_EQ(AwaitOn(c.script, "DN", c.timing), Awaited::Answer);
    EXPECT_EQ(answer.text, c.text);
    ASSERT_FALSE(channel->waits.empty());
    EXPECT_EQ(std::vector<int>(channel->waits.begin() + 1, channel->waits.end()), c.quiet);
  }
}

TEST_F(Line, TemperatureReportOfADataReportsLengthWaitsTheWholeGap) {
  // Only a data report's length is known: a temperature report with a
  // text behind its readout ends at the gap whatever its length.
  ASSERT_EQ(AwaitOn({Arrive("T+21.37 C abcd"), QuietGap, Arrive("Y")}), Awaited::Answer);
  EXPECT_EQ(reports, std::vector<std::string>{"T+21.37 C abcd"});
  ASSERT_GE(channel->waits.size(), 2u);
  EXPECT_EQ(channel->waits[1], 20);
}

TEST_F(Line, DeviceGoneInAReportDeliversWhatCameAndEndsTheWait) {
  EXPECT_EQ(AwaitOn({Arrive("T+21.3"), DeviceGone}), Awaited::Gone);
  EXPECT_EQ(reports, std::vector<std::string>{"T+21.3"});
  EXPECT_FALSE(line->Send("E"));  // nothing goes out on a line that has gone
}

TEST_F(Line, SilenceEndsAtTheTimeout) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(AwaitOn({}), Awaited::NoAnswer);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace cfg::line
