#include "zuvdb/quote.h"

namespace pelto::zuvdb {
namespace {

bool is_postgres(std::string_view engine) {
  return engine == "pgsql" || engine == "postgres" || engine == "postgresql";
}

bool escapes_backslash(std::string_view engine) {
  return engine == "mysql" || engine == "mariadb" || engine == "clickhouse" || engine == "ch";
}

std::string wrapped(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char c : text) {
    out.push_back(c);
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

std::string quote_ident(std::string_view engine, std::string_view name) {
  return is_postgres(engine) ? double_quoted(name) : backtick_quoted(name);
}

std::string quote_literal(std::string_view engine, const std::optional<std::string>& value) {
  if (!value) return "NULL";
  const bool double_backslash = escapes_backslash(engine);
  std::string out;
  out.reserve(value->size() + 2);
  out.push_back('\'');
  for (char c : *value) {
    out.push_back(c);
    if (c == '\'' || (c == '\\' && double_backslash)) out.push_back(c);
  }
  out.push_back('\'');
  return out;
}

std::string where_clause(std::string_view engine, const PairList& pairs) {
  std::string out;
  for (const auto& [column, value] : pairs) {
    if (!out.empty()) out += " AND ";
    out += quote_ident(engine, column);
    if (value) {
      out += " = ";
      out += quote_literal(engine, value);
    } else {
      out += " IS NULL";
    }
  }
  return out;
}

}  // namespace pelto::zuvdb
