#pragma once

#include <string>

#include "sensorctl/core/Outcome.h"

namespace cfg::history {

class SqliteDatabase;

// The history file's layout, its version in PRAGMA user_version and the
// file marked as sensorctl's by PRAGMA application_id.
inline constexpr int HistorySchemaVersion = 2;
inline constexpr int HistoryApplicationId = 0x53434831;  // "SCH1"

// How long a connection waits for the file while another holds it: a
// reader's query, or a checkpoint of the writer's, holds it no longer.
inline constexpr int HistoryBusyWaitMs = 2000;

// A failure (HistoryUnavailable) saying this.
core::Outcome HistoryUnusable(std::string message);

// Why SQLite could not read the file, naming it: "PATH: damaged (WHY)" and
// then `damagedTail` when its code says the file is malformed
// (SQLITE_CORRUPT), else "PATH: cannot be read: WHY".
std::string HistoryReadError(const std::string& path, int code, const std::string& why,
                             const std::string& damagedTail = {});

// Before SQLite opens the file: it is missing or empty (a new history), or
// begins as an SQLite database does. For anything else a failure
// (HistoryUnavailable) naming the file; the file is left as it is.
core::Outcome CheckHistoryFile(const std::string& path, bool mayBeMissing);

// The file checked (SQLite's quick_check), and the layout made in a new
// file or moved forward from an older version, in one transaction. A
// failure (HistoryUnavailable) naming the file for a damaged file, another
// program's database or a newer layout; such a file is left as it is.
core::Outcome PrepareHistoryForWriting(SqliteDatabase& db, const std::string& path);

// The file checked for reading: sensorctl's, of this layout (a damaged
// page is found by the query that reads it); a failure (HistoryUnavailable)
// naming the file otherwise.
core::Outcome CheckHistoryForReading(SqliteDatabase& db, const std::string& path);

}  // namespace cfg::history
