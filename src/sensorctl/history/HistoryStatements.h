#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "sensorctl/history/Sqlite.h"

namespace cfg::history {

// What the history store writes: a reading, or a gap that opens or ends.
struct HistoryEntry {
  enum Kind { Reading, GapOpens, GapEnds } kind = Reading;
  std::int64_t t = 0;
  std::optional<std::int64_t> centi;
  std::optional<std::string> value, raw;
  std::string why;
};

// The statements the store writes with, prepared once on its connection: a
// reading a second is cheaper so. They go before the connection does.
class HistoryStatements {
 public:
  // False when one cannot be prepared; the connection's Error says why.
  bool Prepare(const SqliteDatabase& db);
  bool Begin();
  bool Commit();
  // One entry, in the transaction begun, with its minute for a reading
  // with a number; false when SQLite refuses it.
  bool Write(const HistoryEntry& entry);

 private:
  SqliteStatement begin_, commit_, reading_, minute_, gapOpens_, gapEnds_;
};

// The gaps that a monitor which ended without a word (killed, a power cut)
// left open, ended at the last instant it wrote, and the time from then to
// this monitor's start (startMs) as one when no monitor ran. Nothing for a
// new file.
std::deque<HistoryEntry> GapsLeftOpen(const SqliteDatabase& db, std::int64_t startMs);

}  // namespace cfg::history
