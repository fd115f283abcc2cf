// A history file as a year of monitor --history makes it: readings PERIOD
// seconds apart for 365 days up to now, of which the last KEEP_RAW days are
// kept (0: all of them), and every minute's count, sum, minimum and maximum
// for the whole year. The layout and settings are the store's own (made by
// HistoryStore::Open); the rows go in through SQLite in large transactions,
// in time order, as the store would have written them. Prints the file's
// size once its WAL is checkpointed.
// Usage: history_year_file FILE PERIOD KEEP_RAW
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sensorctl/history/HistoryStore.h"

namespace {

constexpr long long Minute = 60'000, Day = 86'400'000;

long long Centi(long long t) { return 2000 + (t / 1000 * 7919) % 600; }  // 20.00 to 25.99

void Check(int code, sqlite3* db, const char* what) {
  if (code != SQLITE_OK && code != SQLITE_DONE && code != SQLITE_ROW) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: history_year_file FILE PERIOD KEEP_RAW\n");
    return 2;
  }
  const std::string path = argv[1];
  const long long period = std::atoll(argv[2]) * 1000;
  const long long keepRaw = std::atoll(argv[3]) * Day;
  std::remove(path.c_str());
  {
    const auto store = cfg::history::HistoryStore::Open(path, {}, 0, [](const std::string&) {});
    if (!store) {
      std::fprintf(stderr, "%s\n", store.Failure().message.c_str());
      return 1;
    }
  }
  const long long now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const long long end = now - now % Minute, start = end - 365 * Day;
  const long long rawFrom = keepRaw > 0 ? end - keepRaw : start;
  sqlite3* db = nullptr;
  Check(sqlite3_open(path.c_str(), &db), db, "open");
  Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr), db,
        "begin");
  sqlite3_stmt *reading = nullptr, *minute = nullptr;
  Check(sqlite3_prepare_v2(db, "INSERT INTO reading(t, centi) VALUES(?1, ?2)", -1, &reading, nullptr), db, "reading");
  Check(sqlite3_prepare_v2(db, "INSERT INTO minute VALUES(?1, ?2, ?3, ?4, ?5)", -1, &minute, nullptr), db, "minute");
  long long readings = 0, minutes = 0;
  for (long long m = start; m < end; m += Minute) {
    long long n = 0, sum = 0, lo = 0, hi = 0;
    for (long long t = m + (period - (m - start) % period) % period; t < m + Minute; t += period) {
      const long long c = Centi(t);
      lo = n == 0 || c < lo ? c : lo;
      hi = n == 0 || c > hi ? c : hi;
      sum += c;
      ++n;
      if (t >= rawFrom) {
        sqlite3_bind_int64(reading, 1, t);
        sqlite3_bind_int64(reading, 2, c);
        Check(sqlite3_step(reading), db, "reading");
        sqlite3_reset(reading);
        ++readings;
      }
    }
    if (n == 0) continue;
    sqlite3_bind_int64(minute, 1, m);
    sqlite3_bind_int64(minute, 2, n);
    sqlite3_bind_int64(minute, 3, sum);
    sqlite3_bind_int64(minute, 4, lo);
    sqlite3_bind_int64(minute, 5, hi);
    Check(sqlite3_step(minute), db, "minute");
    sqlite3_reset(minute);
    ++minutes;
    if (minutes % 100000 == 0) Check(sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr), db, "commit");
  }
  Check(sqlite3_exec(db, "COMMIT; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db, "checkpoint");
  sqlite3_finalize(reading);
  sqlite3_finalize(minute);
  sqlite3_close(db);
  FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fclose(file);
  std::printf("%s: %lld readings, %lld minutes, %ld bytes (%.1f MB)\n", path.c_str(), readings, minutes, size,
              size / 1e6);
  return 0;
}
