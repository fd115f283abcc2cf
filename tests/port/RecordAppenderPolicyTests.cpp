// The appending policies call by call, over files in memory: a durable
// record reaches the disk before it counts, a stream's is never flushed, and
// a flush that fails fails its record and takes it back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/FakeFileDescriptors.h"
#include "port/RecordAppender.h"

namespace cfg {
namespace {

class RecordAppenderPolicy : public ::testing::Test {
 protected:
  void SetUp() override { files_ = fake::FileSystem(); }
  fake::FileSystem& files_ = fake::FileSystem::Current();
};

TEST_F(RecordAppenderPolicy, EachDurableRecordIsFlushedAfterItsWriteAndAStreamsNever) {
  struct Case {
    AppendPolicy policy;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {AppendPolicy::Durable, {"open report.csv", "write 4", "flush", "write 4", "flush"}},
      {AppendPolicy::Stream, {"open report.csv", "write 4", "write 4"}},
  };
  for (const auto& c : cases) {
    SetUp();
    std::string error;
    auto file = RecordAppender::Open("report.csv", c.policy, error);
    ASSERT_NE(file, nullptr) << error;
    EXPECT_TRUE(file->Append("one\n"));
    EXPECT_TRUE(file->Append("two\n"));
    EXPECT_EQ(files_.calls, c.calls);
    EXPECT_EQ(files_.files["report.csv"].bytes, "one\ntwo\n");
  }
}

TEST_F(RecordAppenderPolicy, ADurableRecordWhoseFlushFailsIsTakenBackAndFailsWithTheCause) {
  std::string error;
  auto file = RecordAppender::Open("report.csv", AppendPolicy::Durable, error);
  ASSERT_NE(file, nullptr) << error;
  ASSERT_TRUE(file->Append("one\n"));
  files_.flushFailure = "Input/output error";
  EXPECT_FALSE(file->Append("two\n"));
  EXPECT_EQ(file->Failure(), "report.csv: cannot be written: Input/output error");
  EXPECT_EQ(files_.files["report.csv"].bytes, "one\n");
  EXPECT_FALSE(file->Append("three\n"));  // nothing after the first failure
  EXPECT_EQ(files_.calls.back(), "truncate 4");
}

}  // namespace
}  // namespace cfg
