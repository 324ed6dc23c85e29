#pragma once

// What the SQLite engine's own files share (running statements, the
// catalogue): prepared statements and values as a result shows them. Not for
// callers of the engine.

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "zuvdb/result.h"

namespace pelto::zuvdb {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string message_of(sqlite3* db);

// Prepares the first statement of `sql`; a text without any statement gives
// a null statement.
Result<Statement> prepare(sqlite3* db, std::string_view sql);

// A value as a result shows it: NULL as no value, a real in plain decimal,
// a blob as its size, text repaired to UTF-8.
std::optional<std::string> rendered(sqlite3_value* value);
// Value `column` of the current row, the same way.
std::optional<std::string> rendered(sqlite3_stmt* stmt, int column);

}  // namespace pelto::zuvdb
