#pragma once

// The SQLite engine: every operation opens the database file, works and
// closes it again.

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

namespace pelto::zuvdb {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;

// Opens read-write (read-only for a write-protected file), creating it if
// missing, with URIs allowed, no per-connection mutex, extended result codes
// and a 5000 ms busy time-out.
std::expected<SqliteDb, std::string> open_sqlite_file(const std::string& path);

// The SQLite branch of `connect`: the file must exist; it is opened once.
std::expected<SqliteHandle, std::string> sqlite_connect(const std::string& file);

std::expected<QueryResult, std::string> sqlite_run(const std::string& file, std::string_view sql,
                                                   std::uint64_t max_rows, bool read_only,
                                                   std::chrono::steady_clock::time_point start);

// One write by key in one transaction: `count_sql` counts the rows the key
// matches; when that is more than one nothing is written. Returns the rows
// the write changed.
std::expected<std::uint64_t, std::string> sqlite_write_by_key(const std::string& file,
                                                              std::string_view count_sql,
                                                              std::string_view write_sql);

std::expected<std::vector<std::string>, std::string> sqlite_list_tables(const std::string& file);
std::expected<std::vector<ForeignKey>, std::string> sqlite_list_foreign_keys(
    const std::string& file);
std::expected<std::vector<ColumnInfo>, std::string> sqlite_list_columns(const std::string& file,
                                                                        std::string_view table);
std::expected<std::vector<IndexInfo>, std::string> sqlite_list_indexes(const std::string& file,
                                                                       std::string_view table);
std::expected<std::string, std::string> sqlite_table_definition(const std::string& file,
                                                                std::string_view table);

// Plain decimal text of a double: shortest round-trip form, no exponent.
std::string format_real(double value);

}  // namespace pelto::zuvdb
