// Records appended whole or not at all under both policies: what the
// Durable one refuses at once, the cause of a failure, and a file left as it
// was (or not left at all) when a record does not fit.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <string>

#include "fakes/ScratchFile.h"
#include "port/RecordAppender.h"

namespace cfg {
namespace {

class RecordAppenderTest : public test::ScratchFileTest {
 protected:
  RecordAppenderTest() : ScratchFileTest("report.csv") {}
};

using test::FileSizeLimit;

TEST_F(RecordAppenderTest, TheDurablePolicyRefusesWhatIsNoRegularFileAtOnce) {
  const std::string fifo = folder_ + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), folder_}) {
    SCOPED_TRACE(path);
    auto opening = std::async(std::launch::async, [&path] {
      std::string error;
      const bool opened = RecordAppender::Open(path, AppendPolicy::Durable, error) != nullptr;
      return std::make_pair(opened, error);
    });
    if (opening.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      ADD_FAILURE() << "the open waits for a reader";
      ::close(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));  // lets it go
    }
    const auto [opened, error] = opening.get();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, path + ": not a regular file: records are kept in a file, not a pipe or a device");
  }
  ::unlink(fifo.c_str());
}

// A record that does not fit: its cause told, the part written taken back,
// every later record refused, and a file this run made and never wrote to
// gone again; one that held records before stays as it was.
TEST_F(RecordAppenderTest, ARecordThatDoesNotFitLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    bool existed;
    std::string before;
    rlim_t limit;
  };
  const Case cases[] = {
      {"made by this run", false, "", 0},
      {"made by this run, a part fits", false, "", 5},
      {"held records before", true, "header\nrow 1\n", 13 + 5},
      {"empty before", true, "", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(path_.c_str());
    if (c.existed) Put(c.before);
    std::string error;
    auto file = RecordAppender::Open(path_, AppendPolicy::Durable, error);
    ASSERT_TRUE(file) << error;
    {
      FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.Applied());
      EXPECT_FALSE(file->Append("a record longer than what is left\n"));
      EXPECT_FALSE(file->Append("x\n"));  // would fit, but the first failure stays
    }
    EXPECT_EQ(file->Failure(), path_ + ": cannot be written: File too large");
    file.reset();
    EXPECT_EQ(Exists(), c.existed);
    if (c.existed) {
      EXPECT_EQ(Content(), c.before);
    }
  }
}

TEST_F(RecordAppenderTest, ADurableFileOnceWrittenStaysAndTakesRecordsOnANewLineAfterACutOne) {
  std::string error;
  auto file = RecordAppender::Open(path_, AppendPolicy::Durable, error);
  ASSERT_TRUE(file) << error;
  EXPECT_TRUE(file->StartedEmpty());
  EXPECT_TRUE(file->Append("one\n"));
  file.reset();
  EXPECT_EQ(Content(), "one\n");

  Put("one\ntw");
  file = RecordAppender::Open(path_, AppendPolicy::Durable, error);
  ASSERT_TRUE(file) << error;
  EXPECT_FALSE(file->StartedEmpty());
  EXPECT_TRUE(file->Append("three\n"));
  EXPECT_TRUE(file->Append("four\n"));
  file.reset();
  EXPECT_EQ(Content(), "one\ntw\nthree\nfour\n");
}

}  // namespace
}  // namespace cfg
