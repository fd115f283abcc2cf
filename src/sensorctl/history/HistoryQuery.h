#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sensorctl/core/Expected.h"

namespace cfg::history {

class SqliteDatabase;

// A span of time, UTC epoch milliseconds: since included, until not.
struct HistoryRange {
  std::int64_t sinceMs = 0;
  std::int64_t untilMs = 0;
};

// One reading as it was kept, or one bucket of them.
struct HistoryPoint {
  std::int64_t timeMs = 0;  // the reading's instant, or the bucket's start
  std::string value;        // a reading: the sensor's decimal exactly ("21.18"); empty when it had none
  std::string raw;          // a reading without a number: the report's text
  // A bucket: its readings' minimum, mean (to the hundredth) and maximum as
  // decimal texts ("21.18"), exact arithmetic on hundredths.
  std::string min, mean, max;
  std::uint64_t count = 0;  // a bucket: the readings with a number in it; a reading: 1
};

// Reasons of a gap: the port was away, the sensor fell silent, no monitor ran.
inline constexpr char GapPortAway[] = "port-away";
inline constexpr char GapSilent[] = "silent";
inline constexpr char GapStopped[] = "stopped";

// A time without readings, with its reason; one still open ends at the
// range's end or now, whichever comes first.
struct HistoryGap {
  std::int64_t fromMs = 0;
  std::int64_t untilMs = 0;
  std::string why;  // GapPortAway, GapSilent or GapStopped
};

struct HistorySeries {
  bool buckets = false;
  std::int64_t bucketMs = 0;  // 0 for raw readings
  std::vector<HistoryPoint> points;  // oldest first
  std::vector<HistoryGap> gaps;      // those that overlap the range, oldest first
  // Empty when the whole range was read; else why not, naming the file
  // ("PATH: damaged (database disk image is malformed)"), and the points
  // and gaps hold what was read before.
  std::string error;
};

// The history file read, also while a monitor writes it: each query sees
// the file as it was at one instant. One reader may serve several threads
// (an HTTP server's): its queries take turns on its one connection.
class HistoryReader {
 public:
  using Now = std::function<std::chrono::system_clock::time_point()>;

  // A failure (HistoryUnavailable) naming the file when it is missing, no
  // SQLite database, damaged, or of a schema this program does not read.
  // `now` ends a gap that is still open.
  static core::Expected<std::unique_ptr<HistoryReader>> Open(const std::string& path,
                                                             Now now = std::chrono::system_clock::now);
  ~HistoryReader();
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  // The readings in the range, every one.
  HistorySeries Raw(HistoryRange range) const;
  // Buckets of bucketMs (aligned on multiples of it since 1970 UTC, the
  // first at or before range.since, the last before range.until), each with
  // the minimum, mean, maximum and count of the readings with a number.
  // Buckets without readings are left out. Whole minutes come from the
  // per-minute table, kept longer than the readings.
  HistorySeries Buckets(HistoryRange range, std::int64_t bucketMs) const;
  // The readings when they are no more than `points` and all still kept,
  // else buckets of the smallest usual size that gives no more than
  // `points` of them (1 min, 2 min, 5 min, 10 min, 15 min, 30 min, 1 h, 2 h,
  // 3 h, 6 h, 12 h, 1 day, 2, 7 days, then whole days).
  HistorySeries AtMost(HistoryRange range, std::size_t points) const;
  // The last reading kept.
  std::optional<HistoryPoint> Latest() const;

 private:
  HistoryReader(std::unique_ptr<SqliteDatabase> db, std::string path, Now now);
  void Gaps(HistoryRange range, HistorySeries& series) const;
  void Failed(int step, HistorySeries& series) const;
  std::int64_t NowMs() const;

  HistorySeries RawLocked(HistoryRange range) const;
  HistorySeries BucketsLocked(HistoryRange range, std::int64_t bucketMs) const;

  std::unique_ptr<SqliteDatabase> db_;
  std::string path_;
  Now now_;
  mutable std::mutex turns_;
};

}  // namespace cfg::history
