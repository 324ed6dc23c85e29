#pragma once

// The ClickHouse engine: one HTTP POST per statement. Reads are asked for as
// TabSeparatedWithNamesAndTypes and parsed into names and rows of text or
// NULL.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/config.h"
#include "zuvdb/connection.h"
#include "zuvdb/key_counts.h"
#include "zuvdb/query.h"
#include "zuvdb/quote.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

// Bodies longer than this fail.
inline constexpr std::size_t kClickHouseBodyLimit = 10'485'760;

// The ClickHouse branch of `connect`: builds the endpoint and probes it with
// "SELECT 1".
Result<ClickHouseEndpoint> clickhouse_connect(const ConnectionConfig& config);

// Sends one statement. A read (is_read_only) comes back as at most
// `max_rows` rows; a write as an affected-row count of 0, since the server
// reports none. It decides read or write itself and measures its own time:
// the engine's run_statement is this.
Result<QueryResult> clickhouse_query(const ClickHouseEndpoint& endpoint, std::string_view sql,
                                     std::uint64_t max_rows);

// A TabSeparatedWithNames reply: the first line names the columns, every
// further line is a row; "\N" is NULL, escapes are undone. In a
// TabSeparatedWithNamesAndTypes reply the second line gives the columns'
// types, and a value of a compound type (array, tuple, map) keeps the text
// the server wrote for it: its inner escapes belong to its quoted elements.
struct TabSeparated {
  std::vector<std::string> columns;
  std::vector<Row> rows;
  bool truncated = false;
};
TabSeparated parse_tab_separated(std::string_view text, std::uint64_t max_rows, bool typed = false);

// Reads such a reply piece by piece as it arrives, keeping at most
// `max_rows` rows: once the line after the cap has arrived, nothing more is
// needed. Every line is data: a failure comes as an error status.
class TabSeparatedReader {
 public:
  explicit TabSeparatedReader(std::uint64_t max_rows, bool typed = false);
  // Takes the next piece; false once nothing more is needed.
  bool read(std::string_view piece);
  // The reply ended: its last line is taken.
  void finish();
  TabSeparated table() && { return std::move(table_); }

 private:
  static std::string_view line_text(std::string_view line);
  void take_line(std::string raw);
  void commit(std::string_view raw);

  std::uint64_t max_rows_;
  TabSeparated table_;
  std::string partial_;  // a line not yet ended
  bool typed_;
  bool types_read_ = false;
  std::vector<bool> kept_as_written_;  // per column: a compound type
  bool header_read_ = false;
  bool done_ = false;
};

// The engine's operations (EngineOperations, engine_seam.h). ClickHouse has
// no foreign keys and no indexes to list: both lists are empty, whatever the
// table, and nothing is asked of the server. It has no transactions either: a
// write by key is sent as it is, for the server to answer (it takes no UPDATE
// or DELETE).
Result<QueryResult> run_statement(const ClickHouseEndpoint& endpoint, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start);
Result<std::vector<std::string>> list_tables(const ClickHouseEndpoint& endpoint);
Result<std::vector<ForeignKey>> list_foreign_keys(const ClickHouseEndpoint& endpoint);
Result<std::vector<ColumnInfo>> list_columns(const ClickHouseEndpoint& endpoint,
                                             std::string_view table);
Result<std::vector<IndexInfo>> list_indexes(const ClickHouseEndpoint& endpoint,
                                            std::string_view table);
Result<std::string> table_definition(const ClickHouseEndpoint& endpoint, std::string_view table);
SqlDialect dialect_of(const ClickHouseEndpoint& endpoint);
// No transactions: a write by key runs alone, uncounted.
Result<KeyWriteSession> key_write_session(const ClickHouseEndpoint& endpoint);
std::vector<KeyKind> key_kinds(const ClickHouseEndpoint& endpoint, std::string_view table,
                               const PairList& pk);

}  // namespace pelto::zuvdb
