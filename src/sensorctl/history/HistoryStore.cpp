/*
 * Turns the monitor's readings and port events into entries, queues them in waiting_ and writes
 * the whole queue in one transaction. Write clears the queue only after a commit, so a failed
 * attempt leaves it whole for the next. failing_ marks that state and slows the retries, while
 * refused_ ends them. LoopAlive does the work that must go on without readings: noticing silence,
 * retrying and pruning. No mutex guards this state, so calls must come one at a time.
 */
#include "sensorctl/history/HistoryStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "port/WriterLock.h"
#include "sensorctl/formats/Timestamp.h"
#include "sensorctl/history/HistoryQuery.h"
#include "sensorctl/history/HistorySchema.h"
#include "sensorctl/history/Hundredths.h"
#include "sensorctl/history/Sqlite.h"

namespace cfg::history {

namespace {

constexpr std::int64_t RetryMs = 1000;     // a write that failed is tried again once a second
constexpr std::int64_t PruneEveryMs = 10 * 60 * 1000;
constexpr int PruneChunk = 50000;          // rows a transaction: the WAL stays small

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The table's rows before `beforeMs`, a chunk a transaction: one chunk, or
// every one when `all`. False when a delete failed.
bool DeleteBefore(SqliteDatabase& db, const std::string& table, std::int64_t beforeMs, bool all) {
  // Bindings survive Reset, so one statement serves every chunk. With `all`, a full chunk means
  // more rows may be left: 120000 old ones go as 50000, 50000 and 20000, and the short chunk ends
  // the loop.
  SqliteStatement chunk = db.Prepare("DELETE FROM " + table + " WHERE t IN (SELECT t FROM " + table +
                                     " WHERE t < ?1 ORDER BY t LIMIT ?2)");
  chunk.Bind(1, beforeMs).Bind(2, PruneChunk);
  do {
    chunk.Reset();
    if (chunk.Step() != SQLITE_DONE) return false;
  } while (all && db.Changes() == PruneChunk);
  return true;
}

}  // namespace

HistoryStore::HistoryStore(std::string path, HistoryRetention retention, int expectPeriodSeconds, Say say, Now now)
    : path_(std::move(path)),
      retention_(retention),
      expectPeriodMs_(expectPeriodSeconds * 1000LL),
      say_(std::move(say)),
      now_(std::move(now)) {}

HistoryStore::~HistoryStore() {
  // sqlite3_close_v2 puts off the real close while a statement is not finalized, so one left alive
  // here would hold the file open past the lock.
  statements_.reset();
  db_.reset();  // before the lock (WriterLock.h)
  lock_.reset();
}

core::Expected<std::unique_ptr<HistoryStore>> HistoryStore::Open(const std::string& path, HistoryRetention retention,
                                                                 int expectPeriodSeconds, Say say, Now now) {
  std::unique_ptr<HistoryStore> store(
      new HistoryStore(path, retention, expectPeriodSeconds, std::move(say), std::move(now)));
  if (core::Outcome begun = store->Begin(); !begun.Ok()) return begun;
  return store;
}

std::int64_t HistoryStore::NowMs() const { return formats::UnixMillis(now_()); }

core::Outcome HistoryStore::Begin() {
  // The file looked at before anything may write it: another program's
  // file, or a damaged one, is never touched.
  if (core::Outcome looks = CheckHistoryFile(path_, true); !looks.Ok()) return looks;
  std::string cause;
  switch (LockForWriting(path_, lock_, cause)) {
    case WriterLockResult::Locked: break;
    case WriterLockResult::HeldElsewhere:
      return HistoryUnusable(path_ + ": another sensorctl monitor writes this history (one monitor a file)");
    case WriterLockResult::Failed:
      return HistoryUnusable(path_ + ": cannot be written: " + cause);
  }
  // Set before Connect, which hands it to GapsLeftOpen as the end of the time when no monitor ran.
  startMs_ = NowMs();
  bool passing = false;
  const core::Outcome connected = Connect(passing);
  if (connected.Ok()) {
    // Connect has queued the ends of earlier gaps. A failure to write them does not fail Open:
    // they wait in memory like anything else.
    Write();
    Prune(true);
    return {};
  }
  if (!passing) return connected;
  // A full disk now (SQLite cannot even make its shared-memory file): said
  // at once, the readings wait, and the file is opened once it can be.
  failing_ = true;
  lastAttemptMs_ = startMs_;
  say_("history " + connected.message + ": readings wait in memory, up to " + std::to_string(MaxWaiting) +
       ", and are written once it can be written again");
  return {};
}

core::Outcome HistoryStore::Connect(bool& passing) {
  db_ = std::make_unique<SqliteDatabase>(path_, SqliteDatabase::Mode::ReadWriteCreate);
  if (!db_->Ok()) return Unconnected("cannot be opened", {}, passing);
  db_->WaitWhileBusy(HistoryBusyWaitMs);
  if (core::Outcome prepared = PrepareHistoryForWriting(*db_, path_); !prepared.Ok())
    return Unconnected("cannot be opened", prepared.message, passing);
  // WAL: readers (sensorctl history, the page) read while this writes.
  // synchronous=FULL: each commit is on the disk when it returns.
  {
    SqliteStatement wal = db_->Prepare("PRAGMA journal_mode=WAL");
    if (wal.Step() != SQLITE_ROW || wal.Text(0) != "wal")
      return Unconnected("cannot be written in SQLite's WAL mode", {}, passing);
  }
  if (db_->Execute("PRAGMA synchronous=FULL; PRAGMA journal_size_limit=4194304;") != SQLITE_OK)
    return Unconnected("cannot be set up", {}, passing);
  statements_ = std::make_unique<HistoryStatements>();
  if (!statements_->Prepare(*db_)) return Unconnected("cannot be written", {}, passing);
  // Written before what waits, as any event.
  const std::deque<Entry> ends = GapsLeftOpen(*db_, startMs_);
  // From here db_ stays set, so Connect is not run again and these entries are queued once, even
  // when writing them fails.
  waiting_.insert(waiting_.begin(), ends.begin(), ends.end());
  return {};
}

core::Outcome HistoryStore::Unconnected(const std::string& what, const std::string& checked, bool& passing) {
  // Read first, because the connection that holds the error is closed below. The low byte is
  // SQLite's primary code, so every kind of I/O error counts as one that may pass.
  const int code = db_ ? db_->ExtendedError() : 0;
  passing = (code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL;
  std::string message = checked;
  if (db_ && SqliteDiskFull(*db_)) message = path_ + ": the disk is full (" + db_->Error() + ")";
  else if (message.empty() || passing) message = path_ + ": " + what + (db_ ? ": " + db_->Error() : std::string());
  statements_.reset();
  db_.reset();
  return HistoryUnusable(std::move(message));
}

void HistoryStore::Add(Entry entry) {
  waiting_.push_back(std::move(entry));
  if (waiting_.size() > MaxWaiting) {
    waiting_.pop_front();
    // lost_ goes back to 0 only when a write succeeds after failing, so a long failure is reported
    // once and not at each dropped entry.
    if (lost_++ == 0)
      say_("history " + path_ + ": more than " + std::to_string(MaxWaiting) +
           " readings and events wait to be written: the oldest are dropped");
  }
  // While the file cannot be written, once a second: a flood does not try at every reading.
  const std::int64_t now = NowMs();
  // A clock set back makes now less than lastAttemptMs_; the try is then made at once instead of
  // being held off until the clock catches up.
  if (failing_ && now - lastAttemptMs_ < RetryMs && now >= lastAttemptMs_) return;
  Write();
}

void HistoryStore::Write() {
  if (waiting_.empty() || refused_) return;
  lastAttemptMs_ = NowMs();
  if (!db_) {
    bool passing = false;
    if (const core::Outcome connected = Connect(passing); !connected.Ok()) {
      // Opened at last, the file is found to be one the store refuses.
      if (!passing) {
        refused_ = true;
        say_("history " + connected.message + ": nothing more is written to it");
      }
      return;
    }
    Prune(true);
  }
  // Either the whole queue is in the file or none of it, which is what allows waiting_ to be
  // cleared or kept as one.
  bool written = statements_->Begin();
  for (auto entry = waiting_.begin(); written && entry != waiting_.end(); ++entry) written = statements_->Write(*entry);
  if (written) written = statements_->Commit();
  if (!written) {
    WriteFailed();
    return;
  }
  if (failing_) {
    say_("history " + path_ + ": written again, with " + Plural(waiting_.size(), "reading or event", "readings and events") +
         " that waited" + (lost_ ? ", " + Plural(lost_, "dropped", "dropped") : std::string()));
    failing_ = false;
    lost_ = 0;
  }
  waiting_.clear();
}

void HistoryStore::WriteFailed() {
  // Both are read before ROLLBACK, whose own result would replace the error.
  const std::string why = db_->Error();
  const bool full = SqliteDiskFull(*db_);
  // SQLite ends the transaction itself on some errors, such as a full disk, and a ROLLBACK would
  // then fail.
  if (db_->InTransaction()) db_->Execute("ROLLBACK");
  if (failing_) return;
  failing_ = true;
  const char* what = full ? "the disk is full" : "cannot be written";
  say_("history " + path_ + ": " + what + " (" + why + "): readings wait in memory, up to " +
       std::to_string(MaxWaiting) + ", and are written once it can be written again");
}

void HistoryStore::Prune(bool all) {
  if (failing_ || !db_) return;
  const std::int64_t now = NowMs();
  // Set before the deletes, so a prune that fails also waits PruneEveryMs and is not repeated at
  // each LoopAlive.
  lastPruneMs_ = now;
  // A failure is tried again at the next prune.
  if (!DeleteBefore(*db_, "reading", now - retention_.rawMs, all) ||
      !DeleteBefore(*db_, "minute", now - retention_.minutesMs, all))
    return;
  // Gaps are kept for the longer of the two retentions. An open one is not deleted, since its end
  // is still to be written.
  SqliteStatement gaps = db_->Prepare("DELETE FROM gap WHERE until IS NOT NULL AND until < ?1");
  gaps.Bind(1, now - std::max(retention_.rawMs, retention_.minutesMs));
  gaps.Step();
}

void HistoryStore::OpenGap(const char* why, std::int64_t since) { Add(Entry{Entry::GapOpens, since, {}, {}, {}, why}); }

void HistoryStore::EndGap(const char* why, std::int64_t until) { Add(Entry{Entry::GapEnds, until, {}, {}, {}, why}); }

void HistoryStore::Deliver(const core::Reading& reading) {
  Entry entry;
  entry.t = formats::UnixMillis(reading.time);
  if (reading.temperature && !reading.temperature->decimal.empty()) {
    const std::string& decimal = reading.temperature->decimal;
    entry.centi = HundredthsOf(decimal);
    // The text is kept only when the hundredths cannot give it back: "21.18" is stored as 2118
    // alone, but "21.5" as 2150 with its text, since 2150 reads "21.50".
    if (!entry.centi || HundredthsText(*entry.centi) != decimal) entry.value = decimal;
  } else {
    entry.raw = reading.raw;
  }
  if (silent_) {
    EndGap(GapSilent, entry.t);
    silent_ = false;
  }
  // Only a later time gives an interval: the first reading after an opening has none, and a clock
  // set back would give zero or less.
  if (lastReadingMs_ >= 0 && entry.t > lastReadingMs_) lastIntervalMs_ = entry.t - lastReadingMs_;
  lastReadingMs_ = quietSinceMs_ = entry.t;
  Add(std::move(entry));
}

void HistoryStore::PortOpened(const std::string&) {
  const std::int64_t now = NowMs();
  if (portAway_) EndGap(GapPortAway, now);
  portAway_ = false;
  portOpen_ = true;
  quietSinceMs_ = now;
  lastReadingMs_ = -1;  // the time between readings counts on one opening
}

void HistoryStore::PortWaiting(const std::string&, const std::string&) {
  const std::int64_t now = NowMs();
  // Silence ends where the port's absence begins, so the two do not overlap. portAway_ keeps
  // repeated calls from opening a second gap.
  if (silent_) EndGap(GapSilent, now);
  silent_ = false;
  portOpen_ = false;
  if (!portAway_) OpenGap(GapPortAway, now);
  portAway_ = true;
}

void HistoryStore::LoopAlive() {
  const std::int64_t now = NowMs();
  // A given period wins; without one, silence is not judged until two readings have given an
  // interval. With 10 s, the gap opens at the first call 30000 ms or more after quietSinceMs_ and
  // is dated from quietSinceMs_, not from its discovery.
  const std::int64_t period = expectPeriodMs_ > 0 ? expectPeriodMs_ : lastIntervalMs_;
  if (portOpen_ && !silent_ && period > 0 && now - quietSinceMs_ >= PeriodsOfSilence * period) {
    OpenGap(GapSilent, quietSinceMs_);
    silent_ = true;
  }
  if (failing_ && now - lastAttemptMs_ >= RetryMs) Write();
  if (now - lastPruneMs_ >= PruneEveryMs) Prune(false);
}

void HistoryStore::Stopping() {
  const std::int64_t now = NowMs();
  if (silent_) EndGap(GapSilent, now);
  if (portAway_) EndGap(GapPortAway, now);
  silent_ = portAway_ = false;
  // One last attempt, without waiting for RetryMs to pass.
  if (failing_) Write();
  if (!waiting_.empty())
    say_("history " + path_ + ": " + Plural(waiting_.size(), "reading or event", "readings and events") +
         " could not be written before the end");
}

}  // namespace cfg::history
