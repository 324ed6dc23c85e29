#include "zuvdb/writes.h"

#include "zuvdb/errors.h"
#include "zuvdb/query.h"

namespace pelto::zuvdb {
namespace {

std::expected<std::uint64_t, std::string> run_write(const Connection& connection,
                                                    const std::string& sql) {
  auto result = run_query(connection, sql, 0);
  if (!result) return std::unexpected(result.error());
  return result->rows_affected.value_or(0);
}

}  // namespace

std::string update_statement(std::string_view engine, std::string_view table,
                             std::string_view column, const std::optional<std::string>& value,
                             const PairList& pk) {
  return "UPDATE " + quote_ident(engine, table) + " SET " + quote_ident(engine, column) + " = " +
         quote_literal(engine, value) + " WHERE " + where_clause(engine, pk);
}

std::string delete_statement(std::string_view engine, std::string_view table, const PairList& pk) {
  return "DELETE FROM " + quote_ident(engine, table) + " WHERE " + where_clause(engine, pk);
}

std::string insert_statement(std::string_view engine, std::string_view table,
                             const PairList& values) {
  std::string names;
  std::string literals;
  for (const auto& [column, value] : values) {
    if (!names.empty()) {
      names += ", ";
      literals += ", ";
    }
    names += quote_ident(engine, column);
    literals += quote_literal(engine, value);
  }
  return "INSERT INTO " + quote_ident(engine, table) + " (" + names + ") VALUES (" + literals + ")";
}

std::expected<std::uint64_t, std::string> update_cell(
    const Connection& connection, std::string_view engine, std::string_view table,
    std::string_view column, const std::optional<std::string>& value, const PairList& pk) {
  if (pk.empty()) return std::unexpected(std::string(errors::kNoPrimaryKeyEdit));
  return run_write(connection, update_statement(engine, table, column, value, pk));
}

std::expected<std::uint64_t, std::string> delete_row(const Connection& connection,
                                                     std::string_view engine,
                                                     std::string_view table, const PairList& pk) {
  if (pk.empty()) return std::unexpected(std::string(errors::kNoPrimaryKeyDelete));
  return run_write(connection, delete_statement(engine, table, pk));
}

std::expected<std::uint64_t, std::string> insert_row(const Connection& connection,
                                                     std::string_view engine,
                                                     std::string_view table,
                                                     const PairList& values) {
  if (values.empty()) return std::unexpected(std::string(errors::kNoColumnsToInsert));
  return run_write(connection, insert_statement(engine, table, values));
}

}  // namespace pelto::zuvdb
