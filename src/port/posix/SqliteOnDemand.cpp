// libsqlite3, loaded when monitor --history or sensorctl history first
// calls it, not when sensorctl starts (port/OnDemandLibrary.h).
#include <sqlite3.h>

#include "port/OnDemandLibrary.h"

namespace {

void* Library() {
  static void* const library = cfg::LoadOnDemand("libsqlite3.so.0", "history");
  return library;
}

constexpr char Unavailable[] = "libsqlite3 cannot be loaded";

}  // namespace

// Without the library every call says SQLITE_CANTOPEN (or gives nothing).
#define FORWARD(name, fallback, ...) SENSORCTL_FORWARD(Library(), name, fallback, __VA_ARGS__)

extern "C" {

int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  *db = nullptr;
  FORWARD(sqlite3_open_v2, SQLITE_CANTOPEN, filename, db, flags, vfs);
}
int sqlite3_close_v2(sqlite3* db) { FORWARD(sqlite3_close_v2, SQLITE_OK, db); }
int sqlite3_extended_result_codes(sqlite3* db, int onoff) {
  FORWARD(sqlite3_extended_result_codes, SQLITE_CANTOPEN, db, onoff);
}
int sqlite3_busy_timeout(sqlite3* db, int ms) { FORWARD(sqlite3_busy_timeout, SQLITE_CANTOPEN, db, ms); }
int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**), void* arg,
                 char** errmsg) {
  FORWARD(sqlite3_exec, SQLITE_CANTOPEN, db, sql, callback, arg, errmsg);
}
const char* sqlite3_errmsg(sqlite3* db) { FORWARD(sqlite3_errmsg, Unavailable, db); }
const char* sqlite3_errstr(int code) { FORWARD(sqlite3_errstr, Unavailable, code); }
int sqlite3_extended_errcode(sqlite3* db) { FORWARD(sqlite3_extended_errcode, SQLITE_CANTOPEN, db); }
int sqlite3_system_errno(sqlite3* db) { FORWARD(sqlite3_system_errno, 0, db); }
int sqlite3_get_autocommit(sqlite3* db) { FORWARD(sqlite3_get_autocommit, 1, db); }
int sqlite3_changes(sqlite3* db) { FORWARD(sqlite3_changes, 0, db); }
int sqlite3_prepare_v2(sqlite3* db, const char* sql, int bytes, sqlite3_stmt** statement, const char** tail) {
  *statement = nullptr;
  FORWARD(sqlite3_prepare_v2, SQLITE_CANTOPEN, db, sql, bytes, statement, tail);
}
int sqlite3_finalize(sqlite3_stmt* statement) { FORWARD(sqlite3_finalize, SQLITE_OK, statement); }
int sqlite3_reset(sqlite3_stmt* statement) { FORWARD(sqlite3_reset, SQLITE_OK, statement); }
int sqlite3_step(sqlite3_stmt* statement) { FORWARD(sqlite3_step, SQLITE_CANTOPEN, statement); }
int sqlite3_bind_int64(sqlite3_stmt* statement, int index, sqlite3_int64 value) {
  FORWARD(sqlite3_bind_int64, SQLITE_CANTOPEN, statement, index, value);
}
int sqlite3_bind_text(sqlite3_stmt* statement, int index, const char* text, int bytes, void (*destructor)(void*)) {
  FORWARD(sqlite3_bind_text, SQLITE_CANTOPEN, statement, index, text, bytes, destructor);
}
int sqlite3_bind_null(sqlite3_stmt* statement, int index) { FORWARD(sqlite3_bind_null, SQLITE_CANTOPEN, statement, index); }
int sqlite3_column_type(sqlite3_stmt* statement, int column) { FORWARD(sqlite3_column_type, SQLITE_NULL, statement, column); }
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) {
  FORWARD(sqlite3_column_int64, 0, statement, column);
}
const unsigned char* sqlite3_column_text(sqlite3_stmt* statement, int column) {
  FORWARD(sqlite3_column_text, nullptr, statement, column);
}
int sqlite3_column_bytes(sqlite3_stmt* statement, int column) { FORWARD(sqlite3_column_bytes, 0, statement, column); }

}  // extern "C"
