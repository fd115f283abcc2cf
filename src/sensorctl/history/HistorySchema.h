#pragma once

#include <string>

namespace cfg::history {

class SqliteDatabase;

// The history file's layout, its version in PRAGMA user_version and the
// file marked as sensorctl's by PRAGMA application_id.
inline constexpr int HistorySchemaVersion = 2;
inline constexpr int HistoryApplicationId = 0x53434831;  // "SCH1"

// Before SQLite opens the file: it is missing or empty (a new history), or
// begins as an SQLite database does. False, with error naming the file,
// for anything else; the file is left as it is.
bool HistoryFileLooksRight(const std::string& path, bool mayBeMissing, std::string& error);

// The file checked (SQLite's quick_check), and the layout made in a new
// file or moved forward from an older version, in one transaction. False,
// with error naming the file, for a damaged file, another program's
// database or a newer layout; such a file is left as it is.
bool PrepareHistoryForWriting(SqliteDatabase& db, const std::string& path, std::string& error);

// The file checked for reading: sensorctl's, of this layout (a damaged
// page is found by the query that reads it).
bool CheckHistoryForReading(SqliteDatabase& db, const std::string& path, std::string& error);

}  // namespace cfg::history
