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

// "pgsql", "postgres", "postgresql": double quotes; every other engine name: backticks.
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

}  // namespace pelto::zuvdb
