#include "sensorctl/history/HistoryQuery.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "sensorctl/history/HistorySchema.h"
#include "sensorctl/history/Hundredths.h"
#include "sensorctl/history/Sqlite.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::history {

namespace {

constexpr std::int64_t Minute = 60'000, Hour = 60 * Minute, Day = 24 * Hour;

// Readings start and end at whole buckets.
std::int64_t FloorTo(std::int64_t ms, std::int64_t step) {
  const std::int64_t rest = ((ms % step) + step) % step;
  return ms - rest;
}
std::int64_t CeilTo(std::int64_t ms, std::int64_t step) {
  const std::int64_t floor = FloorTo(ms, step);
  return floor == ms ? ms : floor + step;
}

HistoryPoint ReadingPoint(const SqliteStatement& row) {
  HistoryPoint point;
  point.timeMs = row.Int(0);
  if (!row.IsNull(2)) point.value = row.Text(2);
  else if (!row.IsNull(1)) point.value = HundredthsText(row.Int(1));
  if (!row.IsNull(3)) point.raw = row.Text(3);
  point.count = 1;
  return point;
}

// One query's consistent view: a read transaction while it lasts.
class Snapshot {
 public:
  explicit Snapshot(SqliteDatabase& db) : db_(db) { db_.Execute("BEGIN"); }
  ~Snapshot() { db_.Execute("COMMIT"); }

 private:
  SqliteDatabase& db_;
};

}  // namespace

core::Expected<std::unique_ptr<HistoryReader>> HistoryReader::Open(const std::string& path, Now now) {
  if (core::Outcome looks = CheckHistoryFile(path, false); !looks.Ok()) return looks;
  auto db = std::make_unique<SqliteDatabase>(path, SqliteDatabase::Mode::ReadOnly);
  if (!db->Ok()) return HistoryUnusable(path + ": cannot be opened: " + db->Error());
  db->WaitWhileBusy(HistoryBusyWaitMs);
  if (core::Outcome checked = CheckHistoryForReading(*db, path); !checked.Ok()) return checked;
  return std::unique_ptr<HistoryReader>(new HistoryReader(std::move(db), path, std::move(now)));
}

HistoryReader::HistoryReader(std::unique_ptr<SqliteDatabase> db, std::string path, Now now)
    : db_(std::move(db)), path_(std::move(path)), now_(std::move(now)) {}

HistoryReader::~HistoryReader() = default;

std::int64_t HistoryReader::NowMs() const { return formats::UnixMillis(now_()); }

void HistoryReader::Failed(int step, HistorySeries& series) const {
  if (step == SQLITE_DONE || step == SQLITE_ROW || !series.error.empty()) return;
  series.error = HistoryReadError(path_, db_->ExtendedError(), db_->Error());
}

void HistoryReader::Gaps(HistoryRange range, HistorySeries& series) const {
  std::vector<HistoryGap>& gaps = series.gaps;
  SqliteStatement query = db_->Prepare(
      "SELECT since, until, why FROM gap WHERE since < ?2 AND (until IS NULL OR until > ?1) ORDER BY since");
  query.Bind(1, range.sinceMs).Bind(2, range.untilMs);
  const std::int64_t now = NowMs();
  int step;
  while ((step = query.Step()) == SQLITE_ROW) {
    HistoryGap gap{query.Int(0), query.IsNull(1) ? std::min(range.untilMs, now) : query.Int(1), query.Text(2)};
    if (gap.untilMs < gap.fromMs) gap.untilMs = gap.fromMs;
    gaps.push_back(std::move(gap));
  }
  Failed(step, series);
}

HistorySeries HistoryReader::Raw(HistoryRange range) const {
  const std::lock_guard<std::mutex> turn(turns_);
  return RawLocked(range);
}

HistorySeries HistoryReader::RawLocked(HistoryRange range) const {
  Snapshot snapshot(*db_);
  HistorySeries series;
  SqliteStatement query =
      db_->Prepare("SELECT t, centi, value, raw FROM reading WHERE t >= ?1 AND t < ?2 ORDER BY t");
  query.Bind(1, range.sinceMs).Bind(2, range.untilMs);
  int step;
  while ((step = query.Step()) == SQLITE_ROW) series.points.push_back(ReadingPoint(query));
  Failed(step, series);
  Gaps(range, series);
  return series;
}

namespace {

// Buckets of whole minutes from the per-minute table (?1 the bucket, ?2 and
// ?3 the whole buckets' range).
constexpr char MinuteBucketsSql[] =
    "SELECT t - ((t % ?1) + ?1) % ?1 AS b, sum(n), sum(sum), min(lo), max(hi) "
    "FROM minute WHERE t >= ?2 AND t < ?3 GROUP BY b ORDER BY b";

// Buckets of less than a minute, or of no whole number of minutes, from the readings.
constexpr char ReadingBucketsSql[] =
    "SELECT t - ((t % ?1) + ?1) % ?1 AS b, count(centi), sum(centi), min(centi), max(centi) "
    "FROM reading WHERE t >= ?2 AND t < ?3 AND centi IS NOT NULL GROUP BY b ORDER BY b";

}  // namespace

HistorySeries HistoryReader::Buckets(HistoryRange range, std::int64_t bucketMs) const {
  const std::lock_guard<std::mutex> turn(turns_);
  return BucketsLocked(range, bucketMs);
}

HistorySeries HistoryReader::BucketsLocked(HistoryRange range, std::int64_t bucketMs) const {
  HistorySeries series;
  series.buckets = true;
  series.bucketMs = bucketMs;
  if (bucketMs <= 0) return series;
  const HistoryRange whole{FloorTo(range.sinceMs, bucketMs), CeilTo(range.untilMs, bucketMs)};
  Snapshot snapshot(*db_);
  SqliteStatement query = db_->Prepare(bucketMs % Minute == 0 ? MinuteBucketsSql : ReadingBucketsSql);
  query.Bind(1, bucketMs).Bind(2, whole.sinceMs).Bind(3, whole.untilMs);
  int step;
  while ((step = query.Step()) == SQLITE_ROW) {
    HistoryPoint point;
    point.timeMs = query.Int(0);
    point.count = static_cast<std::uint64_t>(query.Int(1));
    point.mean = MeanText(query.Int(2), point.count);
    point.min = HundredthsText(query.Int(3));
    point.max = HundredthsText(query.Int(4));
    series.points.push_back(std::move(point));
  }
  Failed(step, series);
  Gaps(whole, series);
  return series;
}

HistorySeries HistoryReader::AtMost(HistoryRange range, std::size_t points) const {
  const std::lock_guard<std::mutex> turn(turns_);
  if (points == 0) points = 1;
  std::int64_t kept = 0;
  // No minute in the range whose readings are gone: none before the minute
  // of the oldest reading kept (that minute itself starts before it).
  bool complete = true;
  {
    Snapshot snapshot(*db_);
    SqliteStatement count =
        db_->Prepare("SELECT count(*) FROM (SELECT 1 FROM reading WHERE t >= ?1 AND t < ?2 LIMIT ?3)");
    count.Bind(1, range.sinceMs).Bind(2, range.untilMs).Bind(3, static_cast<std::int64_t>(points) + 1);
    if (count.Step() == SQLITE_ROW) kept = count.Int(0);
    SqliteStatement older = db_->Prepare(
        "SELECT 1 FROM minute WHERE t >= ?1 - 59999 AND "
        "t < min(?2, coalesce((SELECT min(t) - ((min(t) % 60000) + 60000) % 60000 FROM reading), ?2)) LIMIT 1");
    older.Bind(1, range.sinceMs).Bind(2, range.untilMs);
    complete = older.Step() != SQLITE_ROW;
  }
  if (kept <= static_cast<std::int64_t>(points) && complete) return RawLocked(range);
  static const std::int64_t ladder[] = {Minute,     2 * Minute, 5 * Minute, 10 * Minute, 15 * Minute,
                                        30 * Minute, Hour,      2 * Hour,   3 * Hour,    6 * Hour,
                                        12 * Hour,  Day,        2 * Day,    7 * Day};
  const std::int64_t span = std::max<std::int64_t>(range.untilMs - range.sinceMs, 1);
  auto fits = [&](std::int64_t bucket) {
    return static_cast<std::uint64_t>(CeilTo(range.untilMs, bucket) - FloorTo(range.sinceMs, bucket)) /
               static_cast<std::uint64_t>(bucket) <=
           points;
  };
  for (const std::int64_t bucket : ladder)
    if (fits(bucket)) return BucketsLocked(range, bucket);
  std::int64_t days = CeilTo(span / static_cast<std::int64_t>(points), Day);
  while (!fits(days)) days += Day;
  return BucketsLocked(range, days);
}

std::optional<HistoryPoint> HistoryReader::Latest() const {
  const std::lock_guard<std::mutex> turn(turns_);
  SqliteStatement query = db_->Prepare("SELECT t, centi, value, raw FROM reading ORDER BY t DESC LIMIT 1");
  if (query.Step() != SQLITE_ROW) return std::nullopt;
  return ReadingPoint(query);
}

}  // namespace cfg::history
