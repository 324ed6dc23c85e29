#include "zuvdb/clickhouse_statement.h"

#include "json/utf8.h"

namespace pelto::zuvdb {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The end of the comment that starts at `at`, or `at` itself when none does.
std::size_t comment_end(std::string_view sql, std::size_t at) {
  const std::string_view rest = sql.substr(at);
  if (rest.starts_with("--")) {
    const auto line_feed = sql.find('\n', at + 2);
    return line_feed == std::string_view::npos ? sql.size() : line_feed + 1;
  }
  if (rest.starts_with("/*")) {
    const auto close = sql.find("*/", at + 2);
    return close == std::string_view::npos ? sql.size() : close + 2;
  }
  return at;
}

// The end of the quoted text that starts at `at` with its quote character.
std::size_t quote_end(std::string_view sql, std::size_t at) {
  const char quote = sql[at];
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] == '\\') {
      ++i;  // the escaped character, a quote too
    } else if (sql[i] == quote) {
      return i + 1;  // a doubled quote is two quoted texts in a row
    }
  }
  return sql.size();
}

}  // namespace

std::string_view clickhouse_first_word(std::string_view sql) {
  while (true) {
    sql = json::trim_start_whitespace(sql);
    if (sql.starts_with('(')) {
      sql.remove_prefix(1);
      continue;
    }
    const std::size_t end = comment_end(sql, 0);
    if (end == 0) return sql;
    sql.remove_prefix(end);
  }
}

std::size_t clickhouse_statement_end(std::string_view sql) {
  std::size_t end = 0;  // just past the last token
  std::size_t i = 0;
  while (i < sql.size()) {
    const char c = sql[i];
    if (is_blank(c) || c == ';') {
      ++i;
      continue;
    }
    if (const std::size_t after = comment_end(sql, i); after != i) {
      i = after;
      continue;
    }
    i = (c == '\'' || c == '"' || c == '`') ? quote_end(sql, i) : i + 1;
    end = i;
  }
  return end;
}

}  // namespace pelto::zuvdb
