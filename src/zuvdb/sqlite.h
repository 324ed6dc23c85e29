#pragma once

// The SQLite engine: `connect` opens the database file; the operations work
// on that open file, which is closed with the connection.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/connection.h"
#include "zuvdb/key_counts.h"
#include "zuvdb/query.h"
#include "zuvdb/quote.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

// Opens read-write (read-only for a write-protected file), creating it if
// missing, with URIs allowed, no per-connection mutex, extended result codes
// and a 5000 ms busy time-out.
Result<SqliteDb> open_sqlite_file(const std::string& path);

// The SQLite branch of `connect`: the file must exist; it is opened once, for
// every operation of the connection.
Result<SqliteHandle> sqlite_connect(const std::string& file);

// The engine's operations (EngineOperations, engine_seam.h), on the file the
// connection holds open.
Result<QueryResult> run_statement(const SqliteHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start);
Result<std::vector<std::string>> list_tables(const SqliteHandle& handle);
Result<std::vector<ForeignKey>> list_foreign_keys(const SqliteHandle& handle);
Result<std::vector<ColumnInfo>> list_columns(const SqliteHandle& handle, std::string_view table);
Result<std::vector<IndexInfo>> list_indexes(const SqliteHandle& handle, std::string_view table);
Result<std::string> table_definition(const SqliteHandle& handle, std::string_view table);
SqlDialect dialect_of(const SqliteHandle& handle);
// Registers kShownTextFunction; the transaction holds the write lock from
// its start, so the counts stay true until the commit.
Result<KeyWriteSession> key_write_session(const SqliteHandle& handle);
// From the table's pragmas: a rowid key, and an INT or INTEGER key of a
// STRICT table, hold integers only (Exact); any other can hold any value.
std::vector<KeyKind> key_kinds(const SqliteHandle& handle, std::string_view table,
                               const PairList& pk);

// Plain decimal text of a double: shortest round-trip form, no exponent.
std::string format_real(double value);

}  // namespace pelto::zuvdb
