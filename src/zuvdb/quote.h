#pragma once

// Quoting of names and values in the SQL texts the browser builds itself.
// The user's own SQL is never touched by these.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zuvdb/engine.h"

namespace pelto::zuvdb {

// Column name and value; no value stands for SQL NULL.
using Pair = std::pair<std::string, std::optional<std::string>>;
using PairList = std::vector<Pair>;

// The SQL function an SQLite session that writes by key has: a value as a
// result shows it (a blob as its size, a real in its shortest form).
inline constexpr std::string_view kShownTextFunction = "pelto_shown_text";

// How the statements built for one session write names and values.
struct SqlDialect {
  enum class Names { Backticks, DoubleQuotes, ClickHouse } names = Names::Backticks;
  bool backslash_escapes = false;  // a backslash in a literal escapes the next character
  // How a value is read back as the text a result shows: the grid sends a
  // key as that text, and a text two stored keys share names neither.
  enum class Shown { Nothing, CastChar, CastText, SqliteFunction } shown = Shown::Nothing;
  bool operator==(const SqlDialect&) const = default;
};

// An engine's dialect: PostgreSQL names in double quotes, ClickHouse's in its
// backtick form, MySQL's and SQLite's in backticks; backslashes escape in
// MySQL's and ClickHouse's literals. A MySQL session in NO_BACKSLASH_ESCAPES
// mode has its own (the engine's dialect_of for its handle, engine_seam.h).
SqlDialect dialect_of(Engine engine);

std::string quote_ident(const SqlDialect& dialect, std::string_view name);
// NULL for no value; else a single-quoted literal with quotes doubled, and
// backslashes doubled where they escape.
std::string quote_literal(const SqlDialect& dialect, const std::optional<std::string>& value);
// One condition per pair ("IS NULL" for no value), joined by " AND ".
// `pairs` holds at least one pair.
std::string where_clause(const SqlDialect& dialect, const PairList& pairs);
// One condition per pair that holds where the row's value reads as the
// pair's text (or is NULL for no value), joined by " AND "; "0" where the
// dialect cannot tell.
std::string shown_as_clause(const SqlDialect& dialect, const PairList& pairs);

// The same in an engine's dialect.
std::string quote_ident(Engine engine, std::string_view name);
std::string quote_literal(Engine engine, const std::optional<std::string>& value);
std::string where_clause(Engine engine, const PairList& pairs);

// The name forms of the fixed catalogue statements.
std::string backtick_quoted(std::string_view name);
std::string double_quoted(std::string_view name);
// ClickHouse's backtick form: backticks and backslashes doubled.
std::string clickhouse_quoted(std::string_view name);

}  // namespace pelto::zuvdb
