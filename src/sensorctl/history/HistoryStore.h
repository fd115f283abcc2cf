#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "sensorctl/core/Expected.h"
#include "sensorctl/core/MonitorObserver.h"
#include "sensorctl/core/ReadingSink.h"
#include "sensorctl/history/HistoryStatements.h"

namespace cfg {
class WriterLock;
}

namespace cfg::history {

// How long the history keeps what: every reading, and (from layout 2 on)
// each minute's minimum, mean, maximum and count.
struct HistoryRetention {
  static constexpr std::int64_t Day = 24LL * 3600 * 1000;
  std::int64_t rawMs = 30 * Day;
  std::int64_t minutesMs = 3650 * Day;
};

// monitor --history FILE: every reading kept in an SQLite database, with
// the times the port was away, the sensor silent or no monitor running.
// It is handed each reading before any other output, and each is in the
// file (committed, in WAL mode with synchronous=FULL) before Deliver
// returns: a kill loses nothing another output has, a power cut at most
// the reading being written. What cannot be written (a full disk) is said
// at once and waits in memory, up to MaxWaiting readings and events, to be
// written in order, once, when there is room; the other outputs go on.
// One monitor a file: a second is refused at Open.
class HistoryStore : public core::ReadingSink, public core::MonitorObserver {
 public:
  using Say = std::function<void(const std::string& line)>;
  using Now = std::function<std::chrono::system_clock::time_point()>;
  static constexpr std::size_t MaxWaiting = 100000;  // a day and more at one reading a second
  static constexpr int PeriodsOfSilence = 3;

  // expectPeriodSeconds: the sensor's sending period (--expect-period), or
  // 0 to take it from the time between its last two readings. A failure
  // (HistoryUnavailable) naming the file when it cannot be used: not a
  // history, damaged, newer, written by another monitor, or not to be made.
  static core::Expected<std::unique_ptr<HistoryStore>> Open(const std::string& path, HistoryRetention retention,
                                                            int expectPeriodSeconds, Say say,
                                                            Now now = std::chrono::system_clock::now);
  ~HistoryStore() override;
  HistoryStore(const HistoryStore&) = delete;
  HistoryStore& operator=(const HistoryStore&) = delete;

  void Deliver(const core::Reading& reading) override;
  void PortOpened(const std::string& port) override;
  void PortWaiting(const std::string& port, const std::string& reason) override;
  void LoopAlive() override;
  void Stopping() override;

  // Readings and events not yet in the file.
  std::size_t Waiting() const { return waiting_.size(); }
  const std::string& Path() const { return path_; }

 private:
  using Entry = HistoryEntry;

  HistoryStore(std::string path, HistoryRetention retention, int expectPeriodSeconds, Say say, Now now);
  core::Outcome Begin();
  // The database opened and set up; a failure naming the file otherwise,
  // with passing set when its cause may pass (a full disk, an I/O error)
  // and the store retries.
  core::Outcome Connect(bool& passing);
  // Connect's failure at `what`, or with the message of the layout's check
  // (`checked`) where that failed; the connection closed.
  core::Outcome Unconnected(const std::string& what, const std::string& checked, bool& passing);
  void Add(Entry entry);
  void Write();
  // The write that failed said, once, until one succeeds again.
  void WriteFailed();
  void Prune(bool all);
  void OpenGap(const char* why, std::int64_t since);
  void EndGap(const char* why, std::int64_t until);
  std::int64_t NowMs() const;

  std::string path_;
  HistoryRetention retention_;
  std::int64_t expectPeriodMs_;
  Say say_;
  Now now_;
  std::unique_ptr<WriterLock> lock_;  // dropped after the database is closed
  std::unique_ptr<SqliteDatabase> db_;
  std::unique_ptr<HistoryStatements> statements_;  // prepared once; finalized before the database closes
  std::deque<Entry> waiting_;
  bool failing_ = false;
  bool refused_ = false;  // opened late, and found to be no file to write
  std::int64_t startMs_ = 0;
  std::size_t lost_ = 0;
  std::int64_t lastAttemptMs_ = 0;
  std::int64_t lastPruneMs_ = 0;
  // The silence and the port, for the gaps.
  bool portOpen_ = false, portAway_ = false, silent_ = false;
  std::int64_t quietSinceMs_ = 0;     // the last reading, or the opening after it
  std::int64_t lastReadingMs_ = -1;   // on the port as it is open now
  std::int64_t lastIntervalMs_ = 0;   // between its last two readings
};

}  // namespace cfg::history
