/*
 * Stores readings and gaps as rows, through statements prepared once on one connection. Prepare
 * comes first, then Begin, a Write for each entry and Commit; nothing here rolls back, so after a
 * false that is left to the caller. GapsLeftOpen only reads: it returns the entries that settle an
 * earlier run's gaps, for the caller to write.
 */
#include "sensorctl/history/HistoryStatements.h"

#include <sqlite3.h>

#include "sensorctl/history/HistoryQuery.h"

namespace cfg::history {

namespace {

constexpr int SameInstantTries = 1000;  // readings in one millisecond kept 1 ms apart

// Steps a prepared statement once and makes it ready for the next: SQLite's code of the step.
int StepOnce(SqliteStatement& statement) {
  // The code is taken before Reset, which is needed because SQLite refuses to bind to a statement
  // stepped and not reset.
  const int step = statement.Step();
  statement.Reset();
  return step;
}

}  // namespace

bool HistoryStatements::Prepare(const SqliteDatabase& db) {
  begin_ = db.Prepare("BEGIN IMMEDIATE");
  commit_ = db.Prepare("COMMIT");
  reading_ = db.Prepare("INSERT INTO reading(t, centi, value, raw) VALUES(?1, ?2, ?3, ?4)");
  // A reading's minute, in the same transaction: the two never disagree.
  minute_ = db.Prepare(
      "INSERT INTO minute(t, n, sum, lo, hi) VALUES(?1 - ((?1 % 60000) + 60000) % 60000, 1, ?2, ?2, ?2) "
      "ON CONFLICT(t) DO UPDATE SET n = n + 1, sum = sum + excluded.sum, lo = min(lo, excluded.lo), "
      "hi = max(hi, excluded.hi)");
  gapOpens_ = db.Prepare("INSERT INTO gap(since, why) VALUES(?1, ?2)");
  // max(since, ?1) keeps an end from falling before its start when the clock went back. With no
  // such gap open the update changes no row and still succeeds.
  gapEnds_ = db.Prepare("UPDATE gap SET until = max(since, ?1) WHERE until IS NULL AND why = ?2");
  return begin_.Prepared() && commit_.Prepared() && reading_.Prepared() && minute_.Prepared() &&
         gapOpens_.Prepared() && gapEnds_.Prepared();
}

bool HistoryStatements::Begin() { return StepOnce(begin_) == SQLITE_DONE; }

bool HistoryStatements::Commit() { return StepOnce(commit_) == SQLITE_DONE; }

bool HistoryStatements::Write(const HistoryEntry& entry) {
  if (entry.kind == HistoryEntry::Reading) {
    SqliteStatement& insert = reading_;
    if (entry.centi) insert.Bind(2, *entry.centi);
    else insert.BindNull(2);
    insert.Bind(3, entry.value).Bind(4, entry.raw);
    // A millisecond already taken moves the reading on by one: with 5000 and 5001 stored, another
    // at 5000 becomes 5002.
    for (int tries = 0; tries < SameInstantTries; ++tries) {
      insert.Bind(1, entry.t + tries);
      const int step = StepOnce(insert);
      if (step == SQLITE_CONSTRAINT_PRIMARYKEY) continue;
      if (step != SQLITE_DONE) return false;
      if (!entry.centi) return true;
      // The minute is found from the shifted time, rounded down: 125000 falls in 120000, and -1 in
      // -60000.
      minute_.Bind(1, entry.t + tries).Bind(2, *entry.centi);
      return StepOnce(minute_) == SQLITE_DONE;
    }
    return false;
  }
  SqliteStatement& statement = entry.kind == HistoryEntry::GapOpens ? gapOpens_ : gapEnds_;
  statement.Bind(1, entry.t).Bind(2, std::optional<std::string>(entry.why));
  return StepOnce(statement) == SQLITE_DONE;
}

std::deque<HistoryEntry> GapsLeftOpen(const SqliteDatabase& db, std::int64_t startMs) {
  std::deque<HistoryEntry> ends;
  const std::optional<std::int64_t> last = db.Integer(
      "SELECT max(x) FROM (SELECT max(t) AS x FROM reading UNION ALL SELECT max(since) FROM gap "
      "UNION ALL SELECT max(until) FROM gap)");
  if (!last) return ends;
  // An end is queued for each kind without asking which is open, since ending one that is not
  // changes nothing.
  for (const char* why : {GapPortAway, GapSilent, GapStopped})
    ends.push_back({HistoryEntry::GapEnds, *last, {}, {}, {}, why});
  if (startMs > *last) {
    ends.push_back({HistoryEntry::GapOpens, *last, {}, {}, {}, GapStopped});
    ends.push_back({HistoryEntry::GapEnds, startMs, {}, {}, {}, GapStopped});
  }
  return ends;
}

}  // namespace cfg::history
