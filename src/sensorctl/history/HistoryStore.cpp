#include "sensorctl/history/HistoryStore.h"

#include <sqlite3.h>

#include <algorithm>

#include "port/WriterLock.h"
#include "sensorctl/history/HistoryQuery.h"
#include "sensorctl/history/HistorySchema.h"
#include "sensorctl/history/Hundredths.h"
#include "sensorctl/history/Sqlite.h"
#include "sensorctl/formats/Timestamp.h"

namespace cfg::history {

namespace {

constexpr int BusyWaitMs = 2000;           // a reader's query holds the file no longer
constexpr std::int64_t RetryMs = 1000;     // a write that failed is tried again once a second
constexpr std::int64_t PruneEveryMs = 10 * 60 * 1000;
constexpr int PruneChunk = 50000;          // rows a transaction: the WAL stays small
constexpr int SameInstantTries = 1000;     // readings in one millisecond kept 1 ms apart

std::string Plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Steps a prepared statement once and makes it ready for the next: SQLite's code of the step.
int StepOnce(SqliteStatement& statement) {
  const int step = statement.Step();
  statement.Reset();
  return step;
}

}  // namespace

// What the store writes with, prepared once: a reading a second is cheaper so.
struct HistoryStore::Statements {
  SqliteStatement begin, commit, reading, minute, gapOpens, gapEnds;
};

HistoryStore::HistoryStore(std::string path, HistoryRetention retention, int expectPeriodSeconds, Say say, Now now)
    : path_(std::move(path)),
      retention_(retention),
      expectPeriodMs_(expectPeriodSeconds * 1000LL),
      say_(std::move(say)),
      now_(std::move(now)) {}

HistoryStore::~HistoryStore() {
  statements_.reset();
  db_.reset();  // before the lock (WriterLock.h)
  lock_.reset();
}

std::unique_ptr<HistoryStore> HistoryStore::Open(const std::string& path, HistoryRetention retention,
                                                 int expectPeriodSeconds, Say say, std::string& error, Now now) {
  std::unique_ptr<HistoryStore> store(
      new HistoryStore(path, retention, expectPeriodSeconds, std::move(say), std::move(now)));
  if (!store->Begin(error)) return nullptr;
  return store;
}

std::int64_t HistoryStore::NowMs() const { return formats::UnixMillis(now_()); }

bool HistoryStore::Begin(std::string& error) {
  // The file looked at before anything may write it: another program's
  // file, or a damaged one, is never touched.
  if (!HistoryFileLooksRight(path_, true, error)) return false;
  std::string cause;
  switch (LockForWriting(path_, lock_, cause)) {
    case WriterLockResult::Locked: break;
    case WriterLockResult::HeldElsewhere:
      error = path_ + ": another sensorctl monitor writes this history (one monitor a file)";
      return false;
    case WriterLockResult::Failed:
      error = path_ + ": cannot be written: " + cause;
      return false;
  }
  startMs_ = NowMs();
  bool passing = false;
  if (Connect(error, passing)) {
    Write();
    Prune(true);
    return true;
  }
  if (!passing) return false;
  // A full disk now (SQLite cannot even make its shared-memory file): said
  // at once, the readings wait, and the file is opened once it can be.
  failing_ = true;
  lastAttemptMs_ = startMs_;
  say_("history " + error + ": readings wait in memory, up to " + std::to_string(MaxWaiting) +
       ", and are written once it can be written again");
  return true;
}

bool HistoryStore::Connect(std::string& error, bool& passing) {
  auto fail = [&](const std::string& what) {
    const int code = db_ ? db_->ExtendedError() : 0;
    passing = (code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_FULL;
    if (db_ && SqliteDiskFull(*db_)) error = path_ + ": the disk is full (" + db_->Error() + ")";
    else if (error.empty() || passing) error = path_ + ": " + what + (db_ ? ": " + db_->Error() : std::string());
    statements_.reset();
    db_.reset();
    return false;
  };
  error.clear();
  db_ = std::make_unique<SqliteDatabase>(path_, SqliteDatabase::Mode::ReadWriteCreate);
  if (!db_->Ok()) return fail("cannot be opened");
  sqlite3_busy_timeout(db_->Handle(), BusyWaitMs);
  if (!PrepareHistoryForWriting(*db_, path_, error)) return fail("cannot be opened");
  // WAL: readers (sensorctl history, the page) read while this writes.
  // synchronous=FULL: each commit is on the disk when it returns.
  {
    SqliteStatement wal = db_->Prepare("PRAGMA journal_mode=WAL");
    if (wal.Step() != SQLITE_ROW || wal.Text(0) != "wal") return fail("cannot be written in SQLite's WAL mode");
  }
  if (db_->Execute("PRAGMA synchronous=FULL; PRAGMA journal_size_limit=4194304;") != SQLITE_OK)
    return fail("cannot be set up");
  statements_ = std::make_unique<Statements>();
  statements_->begin = db_->Prepare("BEGIN IMMEDIATE");
  statements_->commit = db_->Prepare("COMMIT");
  statements_->reading = db_->Prepare("INSERT INTO reading(t, centi, value, raw) VALUES(?1, ?2, ?3, ?4)");
  // A reading's minute, in the same transaction: the two never disagree.
  statements_->minute = db_->Prepare(
      "INSERT INTO minute(t, n, sum, lo, hi) VALUES(?1 - ((?1 % 60000) + 60000) % 60000, 1, ?2, ?2, ?2) "
      "ON CONFLICT(t) DO UPDATE SET n = n + 1, sum = sum + excluded.sum, lo = min(lo, excluded.lo), "
      "hi = max(hi, excluded.hi)");
  statements_->gapOpens = db_->Prepare("INSERT INTO gap(since, why) VALUES(?1, ?2)");
  statements_->gapEnds = db_->Prepare("UPDATE gap SET until = max(since, ?1) WHERE until IS NULL AND why = ?2");
  const Statements& all = *statements_;
  if (!all.begin.Prepared() || !all.commit.Prepared() || !all.reading.Prepared() || !all.minute.Prepared() ||
      !all.gapOpens.Prepared() || !all.gapEnds.Prepared())
    return fail("cannot be written");
  // A monitor that ended without a word (killed, a power cut) left its
  // gaps open: they end at the last instant it wrote. From then to this
  // monitor's start none ran. Written before what waits, as any event.
  const std::optional<std::int64_t> last = db_->Integer(
      "SELECT max(x) FROM (SELECT max(t) AS x FROM reading UNION ALL SELECT max(since) FROM gap "
      "UNION ALL SELECT max(until) FROM gap)");
  if (last) {
    std::deque<Entry> first;
    for (const char* why : {GapPortAway, GapSilent, GapStopped}) first.push_back({Entry::GapEnds, *last, {}, {}, {}, why});
    if (startMs_ > *last) {
      first.push_back({Entry::GapOpens, *last, {}, {}, {}, GapStopped});
      first.push_back({Entry::GapEnds, startMs_, {}, {}, {}, GapStopped});
    }
    waiting_.insert(waiting_.begin(), first.begin(), first.end());
  }
  return true;
}

void HistoryStore::Add(Entry entry) {
  waiting_.push_back(std::move(entry));
  if (waiting_.size() > MaxWaiting) {
    waiting_.pop_front();
    if (lost_++ == 0)
      say_("history " + path_ + ": more than " + std::to_string(MaxWaiting) +
           " readings and events wait to be written: the oldest are dropped");
  }
  // While the file cannot be written, once a second: a flood does not try at every reading.
  const std::int64_t now = NowMs();
  if (failing_ && now - lastAttemptMs_ < RetryMs && now >= lastAttemptMs_) return;
  Write();
}

bool HistoryStore::WriteEntry(Entry& entry) {
  if (entry.kind == Entry::Reading) {
    SqliteStatement& insert = statements_->reading;
    if (entry.centi) insert.Bind(2, *entry.centi);
    else insert.BindNull(2);
    insert.Bind(3, entry.value).Bind(4, entry.raw);
    for (int tries = 0; tries < SameInstantTries; ++tries) {
      insert.Bind(1, entry.t + tries);
      const int step = StepOnce(insert);
      if (step == SQLITE_CONSTRAINT_PRIMARYKEY) continue;
      if (step != SQLITE_DONE) return false;
      if (!entry.centi) return true;
      statements_->minute.Bind(1, entry.t + tries).Bind(2, *entry.centi);
      return StepOnce(statements_->minute) == SQLITE_DONE;
    }
    return false;
  }
  SqliteStatement& statement = entry.kind == Entry::GapOpens ? statements_->gapOpens : statements_->gapEnds;
  statement.Bind(1, entry.t).Bind(2, std::optional<std::string>(entry.why));
  return StepOnce(statement) == SQLITE_DONE;
}

void HistoryStore::Write() {
  if (waiting_.empty() || refused_) return;
  lastAttemptMs_ = NowMs();
  if (!db_) {
    std::string error;
    bool passing = false;
    if (Connect(error, passing)) {
      Prune(true);
    } else {
      // Opened at last, the file is found to be one the store refuses.
      if (!passing) {
        refused_ = true;
        say_("history " + error + ": nothing more is written to it");
      }
      return;
    }
  }
  bool written = StepOnce(statements_->begin) == SQLITE_DONE;
  for (auto entry = waiting_.begin(); written && entry != waiting_.end(); ++entry) written = WriteEntry(*entry);
  if (written) written = StepOnce(statements_->commit) == SQLITE_DONE;
  if (!written) {
    const std::string why = db_->Error();
    const bool full = SqliteDiskFull(*db_);
    if (db_->InTransaction()) db_->Execute("ROLLBACK");
    if (!failing_) {
      failing_ = true;
      const char* what = full ? "the disk is full" : "cannot be written";
      say_("history " + path_ + ": " + what + " (" + why + "): readings wait in memory, up to " +
           std::to_string(MaxWaiting) + ", and are written once it can be written again");
    }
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

void HistoryStore::Prune(bool all) {
  if (failing_ || !db_) return;
  const std::int64_t now = NowMs();
  lastPruneMs_ = now;
  SqliteStatement readings = db_->Prepare(
      "DELETE FROM reading WHERE t IN (SELECT t FROM reading WHERE t < ?1 ORDER BY t LIMIT ?2)");
  readings.Bind(1, now - retention_.rawMs).Bind(2, PruneChunk);
  do {
    readings.Reset();
    if (readings.Step() != SQLITE_DONE) return;  // tried again later
  } while (all && db_->Changes() == PruneChunk);
  SqliteStatement minutes = db_->Prepare(
      "DELETE FROM minute WHERE t IN (SELECT t FROM minute WHERE t < ?1 ORDER BY t LIMIT ?2)");
  minutes.Bind(1, now - retention_.minutesMs).Bind(2, PruneChunk);
  do {
    minutes.Reset();
    if (minutes.Step() != SQLITE_DONE) return;
  } while (all && db_->Changes() == PruneChunk);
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
    if (!entry.centi || HundredthsText(*entry.centi) != decimal) entry.value = decimal;
  } else {
    entry.raw = reading.raw;
  }
  if (silent_) {
    EndGap(GapSilent, entry.t);
    silent_ = false;
  }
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
  if (silent_) EndGap(GapSilent, now);
  silent_ = false;
  portOpen_ = false;
  if (!portAway_) OpenGap(GapPortAway, now);
  portAway_ = true;
}

void HistoryStore::LoopAlive() {
  const std::int64_t now = NowMs();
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
  if (failing_) Write();
  if (!waiting_.empty())
    say_("history " + path_ + ": " + Plural(waiting_.size(), "reading or event", "readings and events") +
         " could not be written before the end");
}

}  // namespace cfg::history
