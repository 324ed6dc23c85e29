#pragma once

// Running one SQL text on an open connection.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/connection.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

using Row = std::vector<std::optional<std::string>>;  // no value: SQL NULL

struct QueryResult {
  std::vector<std::string> columns;  // empty for writes
  std::vector<Row> rows;
  std::optional<std::uint64_t> rows_affected;  // none for reads
  std::uint64_t elapsed_ms = 0;
  bool is_select = false;
  bool truncated = false;  // a further row existed beyond the cap

  bool operator==(const QueryResult&) const = default;
};

// True when the text, after leading white space, starts (in any letter case)
// with select, show, pragma, explain, describe, "desc " or with.
bool is_read_only(std::string_view sql);

// Reads keep at most `max_rows` rows; writes report the affected-row count.
// A text is read when is_read_only says so, or when the engine answers it
// with rows although its first word is no read's (a comment or a parenthesis
// before a SELECT): its rows are shown, not dropped.
Result<QueryResult> run_query(const Connection& connection, std::string_view sql,
                              std::uint64_t max_rows);

// Whole milliseconds since `start`, truncated; 0 if the clock went back.
std::uint64_t elapsed_ms_since(std::chrono::steady_clock::time_point start);

}  // namespace pelto::zuvdb
