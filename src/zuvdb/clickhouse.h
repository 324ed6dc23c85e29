#pragma once

// The ClickHouse engine: one HTTP POST per statement. Reads are asked for as
// TabSeparatedWithNames and parsed into names and rows of text or NULL.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/config.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"

namespace pelto::zuvdb {

// Bodies longer than this fail.
inline constexpr std::size_t kClickHouseBodyLimit = 10'485'760;

// The ClickHouse branch of `connect`: builds the endpoint and probes it with
// "SELECT 1".
std::expected<ClickHouseEndpoint, std::string> clickhouse_connect(const ConnectionConfig& config);

// Also the whole ClickHouse path of run_query: it decides read or write
// itself and measures its own time.
std::expected<QueryResult, std::string> clickhouse_query(const EngineHandle& handle,
                                                         std::string_view sql,
                                                         std::uint64_t max_rows);
std::expected<QueryResult, std::string> clickhouse_query(const ClickHouseEndpoint& endpoint,
                                                         std::string_view sql,
                                                         std::uint64_t max_rows);

// A TabSeparatedWithNames reply: the first line names the columns, every
// further line is a row; "\N" is NULL, escapes are undone.
struct TabSeparated {
  std::vector<std::string> columns;
  std::vector<Row> rows;
  bool truncated = false;
};
TabSeparated parse_tab_separated(std::string_view text, std::uint64_t max_rows);

std::expected<std::vector<std::string>, std::string> clickhouse_list_tables(
    const ClickHouseEndpoint& endpoint);
std::expected<std::vector<ColumnInfo>, std::string> clickhouse_list_columns(
    const ClickHouseEndpoint& endpoint, std::string_view table);
std::expected<std::string, std::string> clickhouse_table_definition(
    const ClickHouseEndpoint& endpoint, std::string_view table);

}  // namespace pelto::zuvdb
