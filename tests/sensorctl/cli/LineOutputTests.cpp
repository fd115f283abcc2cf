// Lines to a file or standard output: written whole or not at all, every
// failure kept with its cause, and a file whose last line was cut continued
// on a new line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fakes/ScratchFile.h"
#include "sensorctl/cli/LineOutput.h"
#include "sensorctl/monitor/StreamSink.h"

namespace cfg::cli {
namespace {

class LineOutputTest : public test::ScratchFileTest {
 protected:
  LineOutputTest() : ScratchFileTest("readings.csv") {}
};

const core::Reading SomeReading{std::chrono::system_clock::time_point(std::chrono::milliseconds(1798099200000)),
                          Temperature{21.5, "21.50"}, "+21.50 C"};
const std::string SomeRow = "2026-12-24T08:00:00.000Z,21.5,+21.50 C\n";

TEST_F(LineOutputTest, AppendingStartsOnANewLineAfterACutOneAndWritesTheHeaderOnlyIntoAnEmptyFile) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"empty", "", "time,temperature,raw\n" + SomeRow},
      {"whole lines", "time,temperature,raw\nold\n", "time,temperature,raw\nold\n" + SomeRow},
      {"a cut last line", "time,temperature,raw\nold\n2026-12-24T07:5",
       "time,temperature,raw\nold\n2026-12-24T07:5\n" + SomeRow + SomeRow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.before);
    auto opened = monitor::StreamSink::ToFile(path_, Format::Csv, "sensor", true);
    ASSERT_TRUE(opened) << opened.Failure().message;
    std::unique_ptr<monitor::StreamSink> sink = opened.Take();
    sink->Deliver(SomeReading);
    if (c.before.size() > 0 && c.before.back() != '\n') sink->Deliver(SomeReading);  // one new line only
    EXPECT_FALSE(sink->Failed()) << sink->Failure();
    sink.reset();
    EXPECT_EQ(Content(), c.after);
  }
}

TEST_F(LineOutputTest, AFullDeviceFailsEveryLineWithItsCause) {
  auto opened = LineOutput::AppendTo("/dev/full");
  ASSERT_TRUE(opened) << opened.Failure().message;
  std::unique_ptr<LineOutput> full = opened.Take();
  EXPECT_FALSE(full->Write("one"));
  EXPECT_EQ(full->Failure(), "/dev/full: cannot be written: No space left on device");
  EXPECT_FALSE(full->Write("two"));  // the first cause stays
  EXPECT_EQ(full->Failure(), "/dev/full: cannot be written: No space left on device");

  LineOutput closed(-1, "standard output");
  EXPECT_FALSE(closed.Write("x"));
  EXPECT_EQ(closed.Failure(), "standard output: cannot be written: Bad file descriptor");
}

// A file that can grow by only part of a line (a full disk, here a file
// size limit): the part is taken back, and the file keeps whole lines only.
TEST_F(LineOutputTest, ALineThatFitsOnlyInPartIsTakenBack) {
  Put("first\n");
  auto opened = LineOutput::AppendTo(path_);
  ASSERT_TRUE(opened) << opened.Failure().message;
  std::unique_ptr<LineOutput> file = opened.Take();

  bool second = false, third = false;
  {
    const test::FileSizeLimit limit(6 + 10);
    ASSERT_TRUE(limit.Applied());
    second = file->Write("second");                            // 7 bytes: fits
    third = file->Write("a line longer than what is left");   // 3 of them fit
  }

  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(file->Failure(), path_ + ": cannot be written: File too large");
  EXPECT_EQ(Content(), "first\nsecond\n");
}

}  // namespace
}  // namespace cfg::cli
