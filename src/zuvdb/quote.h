#pragma once

// Quoting of names and values in the SQL texts the browser builds itself.
// The user's own SQL is never touched by these.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelto::zuvdb {

// Column name and value; no value stands for SQL NULL.
using Pair = std::pair<std::string, std::optional<std::string>>;
using PairList = std::vector<Pair>;

// How the statements built for one session write names and values.
struct SqlDialect {
  enum class Names { Backticks, DoubleQuotes, ClickHouse } names = Names::Backticks;
  bool backslash_escapes = false;  // a backslash in a literal escapes the next character
  bool operator==(const SqlDialect&) const = default;
};

// The dialect an engine name stands for: "pgsql", "postgres", "postgresql":
// double quotes; "clickhouse", "ch": ClickHouse's backtick form; every other
// engine name: backticks. Backslashes escape for "mysql", "mariadb",
// "clickhouse" and "ch".
SqlDialect dialect_of(std::string_view engine);

std::string quote_ident(const SqlDialect& dialect, std::string_view name);
std::string quote_literal(const SqlDialect& dialect, const std::optional<std::string>& value);
std::string where_clause(const SqlDialect& dialect, const PairList& pairs);

// The same, for the dialect of an engine name.
std::string quote_ident(std::string_view engine, std::string_view name);

// NULL for no value; else a single-quoted literal with quotes doubled, and
// backslashes doubled for engines that treat them as escapes.
std::string quote_literal(std::string_view engine, const std::optional<std::string>& value);

// One condition per pair ("IS NULL" for no value), joined by " AND ".
// `pairs` holds at least one pair.
std::string where_clause(std::string_view engine, const PairList& pairs);

// The name forms of the fixed catalogue statements.
std::string backtick_quoted(std::string_view name);
std::string double_quoted(std::string_view name);
// ClickHouse's backtick form: backticks and backslashes doubled.
std::string clickhouse_quoted(std::string_view name);

}  // namespace pelto::zuvdb
