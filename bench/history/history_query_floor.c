/* The floor of the 7-day plot's query: the statements HistoryReader::AtMost
 * runs (its count, its check for minutes without readings, the buckets from
 * the per-minute table and the gaps, each pair in one read transaction), as
 * a bare C loop, prepared once, the columns read as integers. Prints the
 * median and the slowest time of a query.
 * Usage: history_query_floor FILE K BUCKET_S POINTS */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return x < y ? -1 : x > y;
}

static sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, NULL) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
    exit(1);
  }
  return statement;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: history_query_floor FILE K BUCKET_S POINTS\n");
    return 2;
  }
  const int k = atoi(argv[2]);
  const sqlite3_int64 bucket = atoll(argv[3]) * 1000, points = atoll(argv[4]);
  sqlite3* db;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, NULL) != SQLITE_OK) return 1;
  sqlite3_stmt* begin = prepare(db, "BEGIN");
  sqlite3_stmt* commit = prepare(db, "COMMIT");
  sqlite3_stmt* latest = prepare(db, "SELECT t FROM reading ORDER BY t DESC LIMIT 1");
  sqlite3_stmt* count = prepare(db, "SELECT count(*) FROM (SELECT 1 FROM reading WHERE t >= ?1 AND t < ?2 LIMIT ?3)");
  sqlite3_stmt* older = prepare(db,
                                "SELECT 1 FROM minute WHERE t >= ?1 - 59999 AND t < min(?2, coalesce((SELECT min(t) "
                                "FROM reading), ?2)) LIMIT 1");
  sqlite3_stmt* buckets = prepare(db,
                                  "SELECT t - ((t % ?1) + ?1) % ?1 AS b, sum(n), sum(sum), min(lo), max(hi) "
                                  "FROM minute WHERE t >= ?2 AND t < ?3 GROUP BY b ORDER BY b");
  sqlite3_stmt* gaps = prepare(db,
                               "SELECT since, until, why FROM gap WHERE since < ?2 AND (until IS NULL OR until > ?1) "
                               "ORDER BY since");
  if (sqlite3_step(latest) != SQLITE_ROW) return 1;
  const sqlite3_int64 until = sqlite3_column_int64(latest, 0) + 1, since = until - 1 - 7LL * 86400000;
  const sqlite3_int64 from = since - ((since % bucket) + bucket) % bucket;
  const sqlite3_int64 to = until % bucket ? until - until % bucket + bucket : until;
  double* ms = malloc(sizeof(double) * k);
  long rows = 0, total = 0;
  for (int i = 0; i < k; ++i) {
    const double start = now_ms();
    sqlite3_step(begin), sqlite3_reset(begin);
    sqlite3_bind_int64(count, 1, since), sqlite3_bind_int64(count, 2, until), sqlite3_bind_int64(count, 3, points + 1);
    if (sqlite3_step(count) == SQLITE_ROW) total += sqlite3_column_int64(count, 0);
    sqlite3_reset(count);
    sqlite3_bind_int64(older, 1, since), sqlite3_bind_int64(older, 2, until);
    sqlite3_step(older), sqlite3_reset(older);
    sqlite3_step(commit), sqlite3_reset(commit);
    sqlite3_step(begin), sqlite3_reset(begin);
    sqlite3_bind_int64(buckets, 1, bucket), sqlite3_bind_int64(buckets, 2, from), sqlite3_bind_int64(buckets, 3, to);
    rows = 0;
    while (sqlite3_step(buckets) == SQLITE_ROW) {
      total += sqlite3_column_int64(buckets, 0) + sqlite3_column_int64(buckets, 1) + sqlite3_column_int64(buckets, 2) +
               sqlite3_column_int64(buckets, 3) + sqlite3_column_int64(buckets, 4);
      ++rows;
    }
    sqlite3_reset(buckets);
    sqlite3_bind_int64(gaps, 1, from), sqlite3_bind_int64(gaps, 2, to);
    while (sqlite3_step(gaps) == SQLITE_ROW) total += sqlite3_column_int64(gaps, 0);
    sqlite3_reset(gaps);
    sqlite3_step(commit), sqlite3_reset(commit);
    ms[i] = now_ms() - start;
  }
  qsort(ms, k, sizeof(double), by_value);
  printf("floor: %ld buckets of %lld s, median %.2f ms, slowest %.2f ms a query (%ld)\n", rows,
         (long long)(bucket / 1000), ms[k / 2], ms[k - 1], total % 10);
  sqlite3_close(db);
  return 0;
}
