#pragma once

// The SQLite engine: `connect` opens the database file; the operations work
// on that open file, which is closed with the connection.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"
#include "zuvdb/quote.h"

namespace pelto::zuvdb {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens read-write (read-only for a write-protected file), creating it if
// missing, with URIs allowed, no per-connection mutex, extended result codes
// and a 5000 ms busy time-out.
std::expected<SqliteDb, std::string> open_sqlite_file(const std::string& path);

// The SQLite branch of `connect`: the file must exist; it is opened once, for
// every operation of the connection.
std::expected<SqliteHandle, std::string> sqlite_connect(const std::string& file);

// The engine's operations (engines.h); each opens the file itself.
std::expected<QueryResult, std::string> run_statement(const SqliteHandle& handle,
                                                      std::string_view sql, std::uint64_t max_rows,
                                                      bool read_only,
                                                      std::chrono::steady_clock::time_point start);
std::expected<std::vector<std::string>, std::string> list_tables(const SqliteHandle& handle);
std::expected<std::vector<ForeignKey>, std::string> list_foreign_keys(const SqliteHandle& handle);
std::expected<std::vector<ColumnInfo>, std::string> list_columns(const SqliteHandle& handle,
                                                                 std::string_view table);
std::expected<std::vector<IndexInfo>, std::string> list_indexes(const SqliteHandle& handle,
                                                                std::string_view table);
std::expected<std::string, std::string> table_definition(const SqliteHandle& handle,
                                                         std::string_view table);
SqlDialect dialect_of(const SqliteHandle& handle);
// The count and the write in one transaction that holds the write lock from
// its start.
std::expected<std::uint64_t, std::string> write_by_key(const SqliteHandle& handle,
                                                       std::string_view count_sql,
                                                       std::string_view write_sql);

// Plain decimal text of a double: shortest round-trip form, no exponent.
std::string format_real(double value);

}  // namespace pelto::zuvdb
