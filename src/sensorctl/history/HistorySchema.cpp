#include "sensorctl/history/HistorySchema.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

#include "port/WriterLock.h"
#include "sensorctl/core/Expected.h"
#include "sensorctl/history/Sqlite.h"

namespace cfg::history {

namespace {

constexpr char LeftAlone[] = ": it is left as it is";
constexpr char SqliteHeader[] = "SQLite format 3";  // and its zero byte: 16 bytes

// Each version's layout from the one before it; the first from nothing.
const std::vector<const char*>& Steps() {
  static const std::vector<const char*> steps = {
      // 1: the readings (the instant in UTC milliseconds, the number in
      // hundredths, the decimal where it says more than the hundredths,
      // the report's text where it holds no number) and the gaps.
      "CREATE TABLE reading(t INTEGER PRIMARY KEY, centi INTEGER, value TEXT, raw TEXT);"
      "CREATE TABLE gap(id INTEGER PRIMARY KEY, since INTEGER NOT NULL, until INTEGER, why TEXT NOT NULL);"
      "CREATE INDEX gap_since ON gap(since);",
      // 2: each minute's count, sum, minimum and maximum in hundredths, kept
      // far longer than the readings; an older file's made from its readings.
      "CREATE TABLE minute(t INTEGER PRIMARY KEY, n INTEGER NOT NULL, sum INTEGER NOT NULL, "
      "lo INTEGER NOT NULL, hi INTEGER NOT NULL);"
      "INSERT INTO minute SELECT t - ((t % 60000) + 60000) % 60000 AS m, count(*), sum(centi), min(centi), "
      "max(centi) FROM reading WHERE centi IS NOT NULL GROUP BY m;",
  };
  return steps;
}

std::string Named(const std::string& path, const std::string& what) { return path + ": " + what; }

// SQLite's own check of the file's structure (quick_check: every page and
// record, without matching indexes to tables, in seconds on a year's file).
core::Outcome CheckUndamaged(SqliteDatabase& db, const std::string& path) {
  SqliteStatement check = db.Prepare("PRAGMA quick_check(1)");
  const int step = check.Step();
  if (step == SQLITE_ROW && check.Text(0) == "ok") return {};
  const std::string why = step == SQLITE_ROW ? check.Text(0) : db.Error();
  const int code = step == SQLITE_ROW ? SQLITE_CORRUPT : db.ExtendedError() & 0xff;
  if (code == SQLITE_NOTADB)
    return HistoryUnusable(Named(path, "not an SQLite database (a history is one)") + LeftAlone);
  return HistoryUnusable(HistoryReadError(path, code, why, LeftAlone));
}

// The version of a file that is sensorctl's history; a failure for another program's.
core::Expected<int> VersionOf(SqliteDatabase& db, const std::string& path) {
  const auto version = db.Integer("PRAGMA user_version");
  const auto application = db.Integer("PRAGMA application_id");
  const auto tables = db.Integer("SELECT count(*) FROM sqlite_schema");
  if (!version || !application || !tables)
    return HistoryUnusable(HistoryReadError(path, db.ExtendedError(), db.Error(), LeftAlone));
  if (*tables == 0 && *application == 0 && *version == 0) return 0;  // new
  if (*application != HistoryApplicationId)
    return HistoryUnusable(Named(path, "an SQLite database, but not a sensorctl history") + LeftAlone);
  if (*version > HistorySchemaVersion)
    return HistoryUnusable(Named(path, "a history of a newer sensorctl (layout " + std::to_string(*version) +
                                           "; this one knows up to " + std::to_string(HistorySchemaVersion) +
                                           "): use that version or a later one") +
                           LeftAlone);
  return static_cast<int>(*version);
}

}  // namespace

core::Outcome HistoryUnusable(std::string message) {
  return core::Outcome::Failure(core::HistoryUnavailable, std::move(message));
}

std::string HistoryReadError(const std::string& path, int code, const std::string& why,
                             const std::string& damagedTail) {
  if ((code & 0xff) == SQLITE_CORRUPT) return Named(path, "damaged (" + why + ")") + damagedTail;
  return Named(path, "cannot be read: " + why);
}

core::Outcome CheckHistoryFile(const std::string& path, bool mayBeMissing) {
  std::string head, cause;
  switch (ReadFileHead(path, sizeof SqliteHeader, head, cause)) {
    case FileHeadRead::Missing:
      if (mayBeMissing) return {};
      return HistoryUnusable(Named(path, "no such file"));
    case FileHeadRead::NotRegular:
      return HistoryUnusable(Named(path, "not a regular file (a history is a file)"));
    case FileHeadRead::CannotRead:
      return HistoryUnusable(Named(path, "cannot be read: " + cause));
    case FileHeadRead::Read:
      break;
  }
  if (head.empty() || head == std::string(SqliteHeader, sizeof SqliteHeader)) return {};
  return HistoryUnusable(Named(path, "not an SQLite database (a history is one)") + LeftAlone);
}

core::Outcome PrepareHistoryForWriting(SqliteDatabase& db, const std::string& path) {
  if (core::Outcome undamaged = CheckUndamaged(db, path); !undamaged.Ok()) return undamaged;
  const core::Expected<int> version = VersionOf(db, path);
  if (!version) return version.Failure();
  if (*version == HistorySchemaVersion) return {};
  // Every step and the new version in one transaction: a file is never left between two.
  std::string sql = "BEGIN IMMEDIATE;";
  if (*version == 0) sql += "PRAGMA application_id=" + std::to_string(HistoryApplicationId) + ";";
  for (std::size_t step = static_cast<std::size_t>(*version); step < Steps().size(); ++step) sql += Steps()[step];
  sql += "PRAGMA user_version=" + std::to_string(HistorySchemaVersion) + ";COMMIT;";
  if (db.Execute(sql) != SQLITE_OK) {
    const char* what = *version == 0 ? "cannot be made: " : "cannot be moved to the new layout: ";
    core::Outcome failed = HistoryUnusable(Named(path, what + db.Error()));
    if (db.InTransaction()) db.Execute("ROLLBACK");
    return failed;
  }
  return {};
}

core::Outcome CheckHistoryForReading(SqliteDatabase& db, const std::string& path) {
  // No check of every page here: on a year's file it takes seconds, at every
  // opening. A damaged page is told by the query that meets it.
  const core::Expected<int> version = VersionOf(db, path);
  if (!version) return version.Failure();
  if (*version == 0) return HistoryUnusable(Named(path, "holds no history yet"));
  if (*version < HistorySchemaVersion)
    return HistoryUnusable(Named(path, "a history of an older layout (" + std::to_string(*version) +
                                           "): sensorctl monitor --history moves it forward when it opens it"));
  return {};
}

}  // namespace cfg::history
