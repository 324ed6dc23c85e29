#include "zuvdb/query.h"

#include <array>

#include "json/utf8.h"
#include "zuvdb/engines.h"
#include "zuvdb/text.h"

namespace pelto::zuvdb {

bool is_read_only(std::string_view sql) {
  // The prefixes are ASCII, and no non-ASCII character lower-cases to a text
  // that could complete one of them (the Kelvin sign becomes "k", which none
  // holds; the dotted capital I becomes "i" plus a combining dot, which breaks
  // the match at the next letter). ASCII folding therefore decides exactly
  // as full Unicode lower-casing would.
  static constexpr std::array<std::string_view, 7> kPrefixes = {
      "select", "show", "pragma", "explain", "describe", "desc ", "with"};
  sql = json::trim_start_whitespace(sql);
  for (std::string_view prefix : kPrefixes) {
    if (sql.size() >= prefix.size() && ascii_lower(sql.substr(0, prefix.size())) == prefix) {
      return true;
    }
  }
  return false;
}

std::uint64_t elapsed_ms_since(std::chrono::steady_clock::time_point start) {
  const auto now = std::chrono::steady_clock::now();
  if (now < start) return 0;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
  return static_cast<std::uint64_t>(ms);
}

Result<QueryResult> run_query(const Connection& connection, std::string_view sql,
                              std::uint64_t max_rows) {
  const bool read_only = is_read_only(sql);
  const auto start = std::chrono::steady_clock::now();
  return on_engine(connection, [&](const auto& handle) {
    return run_statement(handle, sql, max_rows, read_only, start);
  });
}

}  // namespace pelto::zuvdb
