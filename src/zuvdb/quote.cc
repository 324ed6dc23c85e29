/*
 * Builds the quoted names, literals and conditions that go into SQL texts. An engine is first
 * turned into a dialect, which then decides the quote character, whether backslashes are doubled
 * and how a stored value is read back as text. The condition builders pass columns through
 * quote_ident and values through quote_literal. No state is kept between calls, and the overloads
 * taking an engine just look up its dialect and forward.
 */
#include "zuvdb/quote.h"

namespace pelto::zuvdb {
namespace {

std::string wrapped(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char c : text) {
    out.push_back(c);
    // Doubling keeps an embedded quote from ending the name: a"b becomes "a""b".
    if (c == quote) out.push_back(c);
  }
  out.push_back(quote);
  return out;
}

}  // namespace

std::string backtick_quoted(std::string_view name) {
  return wrapped(name, '`');
}
std::string double_quoted(std::string_view name) {
  return wrapped(name, '"');
}

std::string clickhouse_quoted(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  out.push_back('`');
  for (char c : name) {
    out.push_back(c);
    if (c == '`' || c == '\\') out.push_back(c);
  }
  out.push_back('`');
  return out;
}

SqlDialect dialect_of(Engine engine) {
  switch (engine) {
    case Engine::Mysql:
      return {SqlDialect::Names::Backticks, true, SqlDialect::Shown::CastChar};
    case Engine::Sqlite:
      return {SqlDialect::Names::Backticks, false, SqlDialect::Shown::SqliteFunction};
    case Engine::Postgres:
      return {SqlDialect::Names::DoubleQuotes, false, SqlDialect::Shown::CastText};
    case Engine::ClickHouse:
      return {SqlDialect::Names::ClickHouse, true, SqlDialect::Shown::Nothing};
  }
  // Reached only by a value outside the enumerators; the defaults are backticks, no backslash
  // escapes and Shown::Nothing.
  return {};
}

std::string quote_ident(const SqlDialect& dialect, std::string_view name) {
  switch (dialect.names) {
    case SqlDialect::Names::DoubleQuotes:
      return double_quoted(name);
    case SqlDialect::Names::ClickHouse:
      // ClickHouse reads a backslash in a quoted name as an escape.
      return clickhouse_quoted(name);
    case SqlDialect::Names::Backticks:
      break;
  }
  return backtick_quoted(name);
}

std::string quote_literal(const SqlDialect& dialect, const std::optional<std::string>& value) {
  // The bare keyword, unlike an empty string, which becomes ''.
  if (!value) return "NULL";
  std::string out;
  out.reserve(value->size() + 2);
  out.push_back('\'');
  for (char c : *value) {
    out.push_back(c);
    // With backslash_escapes a lone trailing backslash would swallow the closing quote; without
    // it, doubling would change the value.
    if (c == '\'' || (c == '\\' && dialect.backslash_escapes)) out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string where_clause(const SqlDialect& dialect, const PairList& pairs) {
  std::string out;
  for (const auto& [column, value] : pairs) {
    if (!out.empty()) out += " AND ";
    out += quote_ident(dialect, column);
    // In SQL "= NULL" is never true, so a missing value needs IS NULL. An empty list gives an
    // empty text, not a condition.
    if (value) {
      out += " = ";
      out += quote_literal(dialect, value);
    } else {
      out += " IS NULL";
    }
  }
  return out;
}

std::string shown_as_clause(const SqlDialect& dialect, const PairList& pairs) {
  std::string out;
  for (const auto& [column, value] : pairs) {
    if (!out.empty()) out += " AND ";
    const std::string name = quote_ident(dialect, column);
    // Handled before the switch, so a key made only of NULLs gets real conditions even under
    // Shown::Nothing.
    if (!value) {
      out += name + " IS NULL";
      continue;
    }
    const std::string literal = quote_literal(dialect, value);
    switch (dialect.shown) {
      case SqlDialect::Shown::CastChar:
        // bytes against bytes: no collation folds case or pads blanks
        out += "CAST(CAST(" + name + " AS CHAR) AS BINARY) = CAST(" + literal + " AS BINARY)";
        break;
      case SqlDialect::Shown::CastText:
        out += "CAST(" + name + " AS text) = " + literal;
        break;
      case SqlDialect::Shown::SqliteFunction:
        out += std::string(kShownTextFunction) + "(" + name + ") = " + literal;
        break;
      case SqlDialect::Shown::Nothing:
        // Drops the conditions gathered so far: one value that cannot be compared makes the whole
        // clause false.
        return "0";
    }
  }
  return out;
}

std::string quote_ident(Engine engine, std::string_view name) {
  return quote_ident(dialect_of(engine), name);
}

std::string quote_literal(Engine engine, const std::optional<std::string>& value) {
  return quote_literal(dialect_of(engine), value);
}

std::string where_clause(Engine engine, const PairList& pairs) {
  return where_clause(dialect_of(engine), pairs);
}

}  // namespace pelto::zuvdb
