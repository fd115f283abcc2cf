/*
 * Wraps SQLite's connection and statements so that each handle is released by its owner's
 * destructor. A statement whose SQL cannot be prepared stays empty and returns that code from
 * Step, so a caller can check once, at the step. After a failure the connection holds the error,
 * which Error, ExtendedError and SqliteDiskFull read until another call replaces it.
 */
#include "sensorctl/history/Sqlite.h"

#include <sqlite3.h>

#include <cerrno>

namespace cfg::history {

SqliteStatement::SqliteStatement(sqlite3* db, const std::string& sql) {
  prepared_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (prepared_ != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(other.statement_), prepared_(other.prepared_) {
  // Emptied so that only one of the two finalizes the handle.
  other.statement_ = nullptr;
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = other.statement_;
    prepared_ = other.prepared_;
    other.statement_ = nullptr;
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement& SqliteStatement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::optional<std::string>& text) {
  if (!text) return BindNull(index);
  // SQLITE_TRANSIENT makes SQLite copy the text, so a caller's temporary may be gone before Step.
  sqlite3_bind_text(statement_, index, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  sqlite3_bind_null(statement_, index);
  return *this;
}

int SqliteStatement::Step() { return statement_ ? sqlite3_step(statement_) : prepared_; }

void SqliteStatement::Reset() { sqlite3_reset(statement_); }

bool SqliteStatement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

std::int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string SqliteStatement::Text(int column) const {
  // Asked for before the byte count, since converting the column to text can change that count.
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (!text) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

SqliteDatabase::SqliteDatabase(const std::string& path, Mode mode) {
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY
                                           : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // NOMUTEX leaves out SQLite's own lock on the connection: two threads must not use it at once.
  opened_ = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // A failed open can still give a handle, which holds the error and has to be closed. Without
  // extended codes a primary key already taken would look like any other broken constraint.
  if (db_) sqlite3_extended_result_codes(db_, 1);
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(db_); }

void SqliteDatabase::WaitWhileBusy(int ms) { sqlite3_busy_timeout(db_, ms); }

int SqliteDatabase::Execute(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

std::string SqliteDatabase::Error() const { return db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(opened_); }

int SqliteDatabase::ExtendedError() const { return db_ ? sqlite3_extended_errcode(db_) : opened_; }

int SqliteDatabase::SystemError() const { return db_ ? sqlite3_system_errno(db_) : 0; }

bool SqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

int SqliteDatabase::Changes() const { return sqlite3_changes(db_); }

std::optional<std::int64_t> SqliteDatabase::Integer(const std::string& sql) const {
  SqliteStatement statement = Prepare(sql);
  // An aggregate such as max() over no rows gives one row holding NULL, which counts as no value
  // here.
  if (statement.Step() != SQLITE_ROW || statement.IsNull(0)) return std::nullopt;
  return statement.Int(0);
}

bool SqliteDiskFull(const SqliteDatabase& db) {
  constexpr int WindowsDiskFull = 112, WindowsHandleDiskFull = 39;  // ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL
  // The low byte is the primary code: 778, a failed write, gives 10, which is SQLITE_IOERR.
  const int code = db.ExtendedError() & 0xff, system = db.SystemError();
  return code == SQLITE_FULL ||
         (code == SQLITE_IOERR && (system == ENOSPC || system == WindowsDiskFull || system == WindowsHandleDiskFull));
}

}  // namespace cfg::history
