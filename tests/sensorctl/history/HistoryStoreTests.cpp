// The history store and its reader on real SQLite files, with a clock the
// test moves: exact values, buckets, gaps, retention, and the files that are
// refused and left as they were.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "fakes/ScratchFile.h"
#include "sensorctl/history/HistoryQuery.h"
#include "sensorctl/history/HistoryStore.h"

namespace cfg::history {
namespace {

using Clock = std::chrono::system_clock;
constexpr std::int64_t Start = 1'798'185'600'000;  // 2026-12-25T08:00:00Z
constexpr std::int64_t Minute = 60'000, Day = 86'400'000;

class HistoryStoreTest : public test::ScratchFileTest {
 protected:
  HistoryStoreTest() : ScratchFileTest("history.db") {}

  // The clock of the store and the reader.
  Clock::time_point Now() const { return Clock::time_point(std::chrono::milliseconds(nowMs_)); }
  std::unique_ptr<HistoryStore> Open(HistoryRetention retention = {}, int expectPeriod = 0) {
    auto store = HistoryStore::Open(
        path_, retention, expectPeriod, [this](const std::string& line) { said_.push_back(line); },
        [this] { return Now(); });
    EXPECT_TRUE(store) << store.Failure().message;
    return store ? store.Take() : nullptr;
  }
  std::string Refusal(HistoryRetention retention = {}) {
    const auto store = HistoryStore::Open(path_, retention, 0, [](const std::string&) {});
    EXPECT_FALSE(store);
    EXPECT_EQ(store.Failure().code, core::HistoryUnavailable);
    return store.Failure().message;
  }
  std::unique_ptr<HistoryReader> Reader() {
    auto reader = HistoryReader::Open(path_, [this] { return Now(); });
    EXPECT_TRUE(reader) << reader.Failure().message;
    return reader ? reader.Take() : nullptr;
  }
  // A reading at the clock's time, the clock then moved on.
  void Read(HistoryStore& store, const std::optional<std::string>& decimal, const std::string& raw = "",
            std::int64_t stepMs = 1000) {
    core::Reading reading;
    reading.time = Now();
    if (decimal) reading.temperature = Temperature{0, *decimal};
    reading.raw = raw;
    store.Deliver(reading);
    nowMs_ += stepMs;
  }
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  void TearDown() override {
    std::remove((path_ + "-wal").c_str());
    std::remove((path_ + "-shm").c_str());
    test::ScratchFileTest::TearDown();
  }

  std::int64_t nowMs_ = Start;
  std::vector<std::string> said_;
};

TEST_F(HistoryStoreTest, EveryReadingComesBackExactlyInOrderWithItsInstant) {
  {
    auto store = Open();
    store->PortOpened("COM5");
    for (const char* decimal : {"21.18", "21.50", "21.375", "-0.00", "-5", "21.00"}) Read(*store, decimal);
    Read(*store, std::nullopt, "+2?.50 C");
    // Two reports in one millisecond stay two readings, a millisecond apart.
    Read(*store, "20.01", "", 0);
    Read(*store, "20.02", "", 0);
    EXPECT_EQ(store->Waiting(), 0u);
  }
  const HistorySeries series = Reader()->Raw({Start, Start + Minute});
  ASSERT_EQ(series.points.size(), 9u);
  const char* values[] = {"21.18", "21.50", "21.375", "-0.00", "-5", "21.00", "", "20.01", "20.02"};
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(series.points[i].value, values[i]) << i;
    EXPECT_EQ(series.points[i].count, 1u);
  }
  EXPECT_EQ(series.points[6].raw, "+2?.50 C");
  EXPECT_EQ(series.points[0].raw, "");
  EXPECT_EQ(series.points[0].timeMs, Start);
  EXPECT_EQ(series.points[7].timeMs, Start + 7000);
  EXPECT_EQ(series.points[8].timeMs, Start + 7001);
  EXPECT_FALSE(series.buckets);
  EXPECT_TRUE(series.gaps.empty());
  ASSERT_TRUE(Reader()->Latest());
  EXPECT_EQ(Reader()->Latest()->value, "20.02");
}

TEST_F(HistoryStoreTest, BucketsHoldTheMinimumMeanMaximumAndCountOfTheirReadings) {
  {
    auto store = Open();
    store->PortOpened("COM5");
    // 20 s apart over three minutes: 21.00, 21.01, ... 21.08; one without a number.
    for (int i = 0; i < 9; ++i) Read(*store, "21.0" + std::to_string(i), "", 20'000);
    Read(*store, std::nullopt, "junk", 20'000);
  }
  auto reader = Reader();
  // Whole minutes from the per-minute table; 30 s from the readings.
  const HistorySeries minutes = reader->Buckets({Start + 1, Start + 3 * Minute}, Minute);
  EXPECT_TRUE(minutes.buckets);
  EXPECT_EQ(minutes.bucketMs, Minute);
  ASSERT_EQ(minutes.points.size(), 3u);
  for (int m = 0; m < 3; ++m) {
    const HistoryPoint& p = minutes.points[m];
    EXPECT_EQ(p.timeMs, Start + m * Minute);  // whole buckets, the first at or before since
    EXPECT_EQ(p.count, 3u);
    EXPECT_EQ(p.min, "21.0" + std::to_string(3 * m));
    EXPECT_EQ(p.mean, "21.0" + std::to_string(3 * m + 1));
    EXPECT_EQ(p.max, "21.0" + std::to_string(3 * m + 2));
  }
  const HistorySeries two = reader->Buckets({Start, Start + 4 * Minute}, 2 * Minute);
  ASSERT_EQ(two.points.size(), 2u);
  EXPECT_EQ(two.points[0].count, 6u);
  EXPECT_EQ(two.points[0].mean, "21.03");  // 21.025 rounded half away from zero
  EXPECT_EQ(two.points[1].count, 3u);
  const HistorySeries halves = reader->Buckets({Start, Start + Minute}, 30'000);
  ASSERT_EQ(halves.points.size(), 2u);
  EXPECT_EQ(halves.points[0].count, 2u);
  EXPECT_EQ(halves.points[0].mean, "21.01");  // 21.005
  EXPECT_EQ(halves.points[1].min, "21.02");
  // The same readings summed by SQLite from the readings: the two tables agree.
  const HistorySeries raw = reader->Buckets({Start, Start + 3 * Minute}, 90'000);
  std::uint64_t total = 0;
  for (const HistoryPoint& p : raw.points) total += p.count;
  EXPECT_EQ(total, 9u);
}

TEST_F(HistoryStoreTest, GapsWhereThePortWasAwayTheSensorSilentAndNoMonitorRan) {
  {
    auto store = Open();
    store->PortOpened("COM5");
    Read(*store, "21.00", "", 10'000);
    Read(*store, "21.01", "", 10'000);  // a period of 10 s, from the readings
    nowMs_ += 25'000;                   // 35 s after the last: three periods and more
    store->LoopAlive();
    Read(*store, "21.02", "", 1000);  // the silence ends here
    store->PortWaiting("COM5", "went away");
    nowMs_ += 60'000;
    store->LoopAlive();  // no silence while the port is away
    store->PortOpened("COM5");
    Read(*store, "21.03", "", 5000);
    store->Stopping();
  }
  nowMs_ += 3'600'000;  // an hour without a monitor
  const std::int64_t lastWritten = Start + 106'000;  // the last reading
  { auto again = Open(); }
  const HistorySeries series = Reader()->Raw({Start, nowMs_ + 1});
  ASSERT_EQ(series.gaps.size(), 3u);
  EXPECT_EQ(series.gaps[0].why, GapSilent);
  EXPECT_EQ(series.gaps[0].fromMs, Start + 10'000);
  EXPECT_EQ(series.gaps[0].untilMs, Start + 45'000);
  EXPECT_EQ(series.gaps[1].why, GapPortAway);
  EXPECT_EQ(series.gaps[1].fromMs, Start + 46'000);
  EXPECT_EQ(series.gaps[1].untilMs, Start + 106'000);
  EXPECT_EQ(series.gaps[2].why, GapStopped);
  EXPECT_EQ(series.gaps[2].fromMs, lastWritten);
  EXPECT_EQ(series.gaps[2].untilMs, nowMs_);
  EXPECT_EQ(series.points.size(), 4u);
}

TEST_F(HistoryStoreTest, AGapLeftOpenByAKilledMonitorEndsAtItsLastInstant) {
  auto store = Open();
  store->PortOpened("COM5");
  Read(*store, "21.00");
  store->PortWaiting("COM5", "went away");  // written at Start + 1000
  // While it is open, a reader shows it up to now.
  nowMs_ += 5000;
  const HistorySeries open = Reader()->Raw({Start, Start + Day});
  ASSERT_EQ(open.gaps.size(), 1u);
  EXPECT_EQ(open.gaps[0].untilMs, nowMs_);
  store.reset();  // no Stopping: as if killed
  Sql("UPDATE gap SET until = NULL");
  nowMs_ += 60'000;
  { auto again = Open(); }
  const HistorySeries series = Reader()->Raw({Start, Start + Day});
  ASSERT_EQ(series.gaps.size(), 2u);
  EXPECT_EQ(series.gaps[0].why, GapPortAway);
  EXPECT_EQ(series.gaps[0].untilMs, Start + 1000);
  EXPECT_EQ(series.gaps[1].why, GapStopped);
  EXPECT_EQ(series.gaps[1].fromMs, Start + 1000);
}

TEST_F(HistoryStoreTest, AtMostGivesTheReadingsWhenTheyFitAndAreAllStillKept) {
  {
    auto store = Open(HistoryRetention{2 * Day, 3650 * Day});
    store->PortOpened("COM5");
    for (int i = 0; i < 180; ++i) Read(*store, "20.00", "", 10'000);  // half an hour
  }
  auto reader = Reader();
  const HistoryRange range{Start, Start + 1800'000};
  EXPECT_FALSE(reader->AtMost(range, 180).buckets);
  const HistorySeries fewer = reader->AtMost(range, 50);
  EXPECT_TRUE(fewer.buckets);
  EXPECT_EQ(fewer.bucketMs, Minute);  // 30 buckets of a minute fit in 50
  EXPECT_EQ(fewer.points.size(), 30u);
  EXPECT_EQ(reader->AtMost(range, 10).bucketMs, 5 * Minute);  // 6 of 5 minutes; 10 of 2 need 15
  EXPECT_EQ(reader->AtMost({Start, Start + 400 * Day}, 20).bucketMs, 21 * Day);
  // Three days on, the readings are gone and the minutes stay: buckets even for few points.
  reader.reset();
  nowMs_ += 3 * Day;
  { auto later = Open(HistoryRetention{2 * Day, 3650 * Day}); }
  EXPECT_TRUE(Reader()->Raw(range).points.empty());
  const HistorySeries kept = Reader()->AtMost(range, 1000);
  EXPECT_TRUE(kept.buckets);
  EXPECT_EQ(kept.points.size(), 30u);
}

TEST_F(HistoryStoreTest, RetentionDropsReadingsAndMinutesOlderThanTheirSpans) {
  auto store = Open(HistoryRetention{Day, 10 * Day});
  store->PortOpened("COM5");
  Read(*store, "20.00");
  nowMs_ += 2 * Day;
  Read(*store, "21.00");
  store->LoopAlive();  // the first prune comes at once: none was made since the opening
  auto reader = Reader();
  // Pruned at the opening (nothing old then) and within ten minutes of the loop.
  nowMs_ += 11 * Minute;
  store->LoopAlive();
  EXPECT_EQ(reader->Raw({0, nowMs_}).points.size(), 1u);
  EXPECT_EQ(reader->Buckets({0, nowMs_}, Minute).points.size(), 2u);
  nowMs_ += 9 * Day;
  store->LoopAlive();
  EXPECT_EQ(reader->Raw({0, nowMs_}).points.size(), 0u);
  const HistorySeries minutes = reader->Buckets({0, nowMs_}, Minute);
  ASSERT_EQ(minutes.points.size(), 1u);
  EXPECT_EQ(minutes.points[0].max, "21.00");
}

TEST_F(HistoryStoreTest, OneWriterAFile) {
  auto first = Open();
  const auto second = HistoryStore::Open(path_, {}, 0, [](const std::string&) {});
  EXPECT_FALSE(second);
  EXPECT_EQ(second.Failure().message, path_ + ": another sensorctl monitor writes this history (one monitor a file)");
  // Readers are welcome meanwhile.
  EXPECT_TRUE(Reader());
  first.reset();
  EXPECT_TRUE(Open());
}

TEST_F(HistoryStoreTest, FilesThatAreNoHistoryOfThisVersionAreRefusedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"text", [&] { Put("time,temperature\n2026-12-25,21.5\n"); }, "not an SQLite database"},
      {"another program's database", [&] { Sql("CREATE TABLE t(x); INSERT INTO t VALUES(1);"); },
       "an SQLite database, but not a sensorctl history"},
      {"a newer layout", [&] { { auto store = Open(); } Sql("PRAGMA user_version = 99"); },
       "a history of a newer sensorctl (layout 99; this one knows up to 2)"},
      {"damaged", [&] {
         {
           auto store = Open();
           store->PortOpened("COM5");
           for (int i = 0; i < 2000; ++i) Read(*store, "21.00", std::string(40, 'x'));
         }
         std::string bytes = Content();
         ASSERT_GT(bytes.size(), 5u * 4096);
         // The headers of two b-tree pages: what SQLite's check reads first.
         for (std::size_t page : {3, 4})
           for (std::size_t i = page * 4096; i < page * 4096 + 12; ++i) bytes[i] = '\x5a';
         Put(bytes);
       }, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::remove((path_ + "-wal").c_str());
    std::remove((path_ + "-shm").c_str());
    const std::string before = Content();
    const std::string error = Refusal();
    EXPECT_EQ(error.rfind(path_ + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    // A reader does not check every page when it opens: the query that meets a damaged one says so.
    const auto reader = HistoryReader::Open(path_);
    std::string readerError = reader.Failure().message;
    if (reader) {
      const HistorySeries series = (*reader)->Raw({0, Start + Day});
      readerError = series.error;
      EXPECT_EQ(readerError.rfind(path_ + ": ", 0), 0u) << readerError;
    }
    EXPECT_NE(readerError.find(c.said), std::string::npos) << readerError;
    EXPECT_EQ(Content(), before);
    std::remove(path_.c_str());
  }
}

}  // namespace
}  // namespace cfg::history
