/* The floor of monitor --history's write: a bare C loop of the same SQLite
 * statements with the same settings (WAL, synchronous=FULL, one transaction
 * a reading: the reading's row and its minute's), prepared once, on the
 * same tables. Prints the time a reading took.
 * Usage: history_write_floor FILE N */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_seconds(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void check(int code, sqlite3* db, const char* what) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    exit(1);
  }
}

static void once(sqlite3_stmt* statement, sqlite3* db, const char* what) {
  check(sqlite3_step(statement), db, what);
  sqlite3_reset(statement);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: history_write_floor FILE N\n");
    return 2;
  }
  const long count = atol(argv[2]);
  sqlite3* db;
  check(sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, NULL), db,
        "open");
  check(sqlite3_exec(db,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA journal_size_limit=4194304;"
                     "CREATE TABLE reading(t INTEGER PRIMARY KEY, centi INTEGER, value TEXT, raw TEXT);"
                     "CREATE TABLE gap(id INTEGER PRIMARY KEY, since INTEGER NOT NULL, until INTEGER, why TEXT NOT NULL);"
                     "CREATE INDEX gap_since ON gap(since);"
                     "CREATE TABLE minute(t INTEGER PRIMARY KEY, n INTEGER NOT NULL, sum INTEGER NOT NULL, "
                     "lo INTEGER NOT NULL, hi INTEGER NOT NULL);",
                     NULL, NULL, NULL),
        db, "schema");
  sqlite3_stmt *begin, *commit, *insert, *minute;
  check(sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, NULL), db, "begin");
  check(sqlite3_prepare_v2(db, "COMMIT", -1, &commit, NULL), db, "commit");
  check(sqlite3_prepare_v2(db, "INSERT INTO reading(t, centi, value, raw) VALUES(?1, ?2, ?3, ?4)", -1, &insert, NULL),
        db, "insert");
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO minute(t, n, sum, lo, hi) VALUES(?1 - ((?1 % 60000) + 60000) % 60000, 1, ?2, "
                           "?2, ?2) ON CONFLICT(t) DO UPDATE SET n = n + 1, sum = sum + excluded.sum, "
                           "lo = min(lo, excluded.lo), hi = max(hi, excluded.hi)",
                           -1, &minute, NULL),
        db, "minute");
  const sqlite3_int64 first = (sqlite3_int64)time(NULL) * 1000 - (sqlite3_int64)count * 1000;
  const double start = now_seconds();
  for (long i = 0; i < count; ++i) {
    const sqlite3_int64 t = first + (sqlite3_int64)i * 1000;
    const long centi = 2000 + (i * 7919) % 600;
    once(begin, db, "begin");
    sqlite3_bind_int64(insert, 1, t);
    sqlite3_bind_int64(insert, 2, centi);
    sqlite3_bind_null(insert, 3);
    sqlite3_bind_null(insert, 4);
    once(insert, db, "insert");
    sqlite3_bind_int64(minute, 1, t);
    sqlite3_bind_int64(minute, 2, centi);
    once(minute, db, "minute");
    once(commit, db, "commit");
  }
  const double seconds = now_seconds() - start;
  printf("floor: %ld readings, %.2f us a reading\n", count, seconds * 1e6 / count);
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  sqlite3_finalize(insert);
  sqlite3_finalize(minute);
  sqlite3_close(db);
  return 0;
}
