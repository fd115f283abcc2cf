#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace cfg::history {

// The few calls of SQLite the history makes, with owners for the
// connection and its statements. Errors come back as SQLite's codes and
// words; nothing here throws.
class SqliteStatement {
 public:
  SqliteStatement() = default;
  SqliteStatement(sqlite3* db, const std::string& sql);
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;
  ~SqliteStatement();

  bool Prepared() const { return statement_ != nullptr; }
  SqliteStatement& Bind(int index, std::int64_t value);
  SqliteStatement& Bind(int index, const std::optional<std::string>& text);  // nullopt: NULL
  SqliteStatement& BindNull(int index);
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Back to the start, bindings kept.
  void Reset();
  bool IsNull(int column) const;
  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  int prepared_ = 0;
};

class SqliteDatabase {
 public:
  enum class Mode { ReadOnly, ReadWriteCreate };
  // The file's connection; Ok() false when it could not be opened (Error says why).
  SqliteDatabase(const std::string& path, Mode mode);
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase();

  bool Ok() const { return opened_ == 0; }
  sqlite3* Handle() const { return db_; }
  // A statement that finds the file held by another connection tries again
  // for up to `ms` before it fails with SQLITE_BUSY.
  void WaitWhileBusy(int ms);
  // Statements without results ("PRAGMA journal_mode=WAL; ..."): SQLite's code.
  int Execute(const std::string& sql);
  SqliteStatement Prepare(const std::string& sql) const { return SqliteStatement(db_, sql); }
  // The connection's last error in words ("database or disk is full").
  std::string Error() const;
  int ExtendedError() const;
  // The system's error number behind the last I/O error (errno, or
  // GetLastError's code on Windows).
  int SystemError() const;
  // Inside a transaction that an error has not already ended.
  bool InTransaction() const;
  // Rows the last statement changed.
  int Changes() const;
  // A single integer a query gives (PRAGMA user_version, count(*)); nullopt
  // when it gives no row or fails.
  std::optional<std::int64_t> Integer(const std::string& sql) const;

 private:
  sqlite3* db_ = nullptr;
  int opened_ = 0;
};

// Whether the connection's last error says the disk is full: SQLITE_FULL,
// or an I/O error whose system error is the disk's being full (a WAL index
// that cannot grow).
bool SqliteDiskFull(const SqliteDatabase& db);

}  // namespace cfg::history
