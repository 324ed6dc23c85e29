#include "zuvdb/writes.h"

#include "zuvdb/engines.h"
#include "zuvdb/query.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

std::string update_text(const SqlDialect& d, std::string_view table, std::string_view column,
                        const std::optional<std::string>& value, const PairList& pk) {
  return "UPDATE " + quote_ident(d, table) + " SET " + quote_ident(d, column) + " = " +
         quote_literal(d, value) + " WHERE " + where_clause(d, pk);
}

std::string delete_text(const SqlDialect& d, std::string_view table, const PairList& pk) {
  return "DELETE FROM " + quote_ident(d, table) + " WHERE " + where_clause(d, pk);
}

std::string insert_text(const SqlDialect& d, std::string_view table, const PairList& values) {
  std::string names;
  std::string literals;
  for (const auto& [column, value] : values) {
    if (!names.empty()) {
      names += ", ";
      literals += ", ";
    }
    names += quote_ident(d, column);
    literals += quote_literal(d, value);
  }
  return "INSERT INTO " + quote_ident(d, table) + " (" + names + ") VALUES (" + literals + ")";
}

// Two counts: the rows the key matches, and the rows it matches or whose key
// reads as the text sent, which is the text a result showed.
std::string count_text(const SqlDialect& d, std::string_view table, const PairList& pk) {
  const std::string matches = where_clause(d, pk);
  return "SELECT COUNT(CASE WHEN " + matches + " THEN 1 END), COUNT(*) FROM " +
         quote_ident(d, table) + " WHERE (" + matches + ") OR (" + shown_as_clause(d, pk) + ")";
}

// The session's dialect, as its engine reads it from the handle.
SqlDialect session_dialect(const Connection& connection) {
  return on_engine(connection, [](const auto& handle) { return dialect_of(handle); });
}

// Runs `write_sql`, which changes the one row `pk` matches, or nothing.
Result<std::uint64_t> by_key(const Connection& connection, std::string_view table,
                             const PairList& pk, const std::string& write_sql) {
  return on_engine(connection, [&](const auto& handle) {
    return write_by_key(handle, count_text(dialect_of(handle), table, pk), write_sql);
  });
}

}  // namespace

std::string update_statement(const Connection& connection, std::string_view table,
                             std::string_view column, const std::optional<std::string>& value,
                             const PairList& pk) {
  return update_text(session_dialect(connection), table, column, value, pk);
}

std::string delete_statement(const Connection& connection, std::string_view table,
                             const PairList& pk) {
  return delete_text(session_dialect(connection), table, pk);
}

std::string insert_statement(const Connection& connection, std::string_view table,
                             const PairList& values) {
  return insert_text(session_dialect(connection), table, values);
}

Result<std::uint64_t> update_cell(const Connection& connection, std::string_view table,
                                  std::string_view column, const std::optional<std::string>& value,
                                  const PairList& pk) {
  if (pk.empty()) return fail(std::string(texts::kNoPrimaryKeyEdit));
  return by_key(connection, table, pk, update_statement(connection, table, column, value, pk));
}

Result<std::uint64_t> delete_row(const Connection& connection, std::string_view table,
                                 const PairList& pk) {
  if (pk.empty()) return fail(std::string(texts::kNoPrimaryKeyDelete));
  return by_key(connection, table, pk, delete_statement(connection, table, pk));
}

Result<std::uint64_t> insert_row(const Connection& connection, std::string_view table,
                                 const PairList& values) {
  if (values.empty()) return fail(std::string(texts::kNoColumnsToInsert));
  auto result = run_query(connection, insert_statement(connection, table, values), 0);
  if (!result) return fail(std::move(result.error()));
  return result->rows_affected.value_or(0);
}

}  // namespace pelto::zuvdb
