/*
 * Builds UPDATE, DELETE and INSERT text in the connection's SQL dialect, either to hand back as
 * text or to run. Both uses share the same text builders, so they differ mainly in where the
 * condition comes from: the text-only functions derive it from the key, while the keyed writes use
 * the one write_by_key passes to their callback. An insert has no row to find, so it runs the very
 * text that insert_statement returns.
 */
#include "zuvdb/writes.h"

#include "zuvdb/engines.h"
#include "zuvdb/query.h"
#include "zuvdb/session_write.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

std::string update_text(const SqlDialect& d, std::string_view table, std::string_view column,
                        const std::optional<std::string>& value, std::string_view where) {
  // `where` goes in unchanged, so it must already be a complete, quoted condition; the names and
  // the value are quoted here for the dialect.
  return "UPDATE " + quote_ident(d, table) + " SET " + quote_ident(d, column) + " = " +
         quote_literal(d, value) + " WHERE " + std::string(where);
}

std::string delete_text(const SqlDialect& d, std::string_view table, std::string_view where) {
  return "DELETE FROM " + quote_ident(d, table) + " WHERE " + std::string(where);
}

std::string insert_text(const SqlDialect& d, std::string_view table, const PairList& values) {
  std::string names;
  std::string literals;
  for (const auto& [column, value] : values) {
    // Both lists grow in step, so the nth literal belongs to the nth name and one test places both
    // separators.
    if (!names.empty()) {
      names += ", ";
      literals += ", ";
    }
    names += quote_ident(d, column);
    literals += quote_literal(d, value);
  }
  return "INSERT INTO " + quote_ident(d, table) + " (" + names + ") VALUES (" + literals + ")";
}

// The session's dialect, as its engine reads it from the handle.
SqlDialect session_dialect(const Connection& connection) {
  // The handle's type selects the dialect_of overload, so each engine's handle needs one.
  return on_engine(connection, [](const auto& handle) { return dialect_of(handle); });
}

}  // namespace

std::string update_statement(const Connection& connection, std::string_view table,
                             std::string_view column, const std::optional<std::string>& value,
                             const PairList& pk) {
  const SqlDialect d = session_dialect(connection);
  return update_text(d, table, column, value, where_clause(d, pk));
}

std::string delete_statement(const Connection& connection, std::string_view table,
                             const PairList& pk) {
  const SqlDialect d = session_dialect(connection);
  return delete_text(d, table, where_clause(d, pk));
}

std::string insert_statement(const Connection& connection, std::string_view table,
                             const PairList& values) {
  return insert_text(session_dialect(connection), table, values);
}

Result<std::uint64_t> update_cell(const Connection& connection, std::string_view table,
                                  std::string_view column, const std::optional<std::string>& value,
                                  const PairList& pk) {
  // Refused before the engine is reached, since a key without columns cannot single out a row.
  if (pk.empty()) return fail(std::string(texts::kNoPrimaryKeyEdit));
  return on_engine(connection, [&](const auto& handle) {
    // The statement is built inside the callback because its condition is known only once
    // write_by_key supplies it.
    return write_by_key(handle, table, pk, [&](const std::string& where) {
      return update_text(dialect_of(handle), table, column, value, where);
    });
  });
}

Result<std::uint64_t> delete_row(const Connection& connection, std::string_view table,
                                 const PairList& pk) {
  if (pk.empty()) return fail(std::string(texts::kNoPrimaryKeyDelete));
  return on_engine(connection, [&](const auto& handle) {
    return write_by_key(handle, table, pk, [&](const std::string& where) {
      return delete_text(dialect_of(handle), table, where);
    });
  });
}

Result<std::uint64_t> insert_row(const Connection& connection, std::string_view table,
                                 const PairList& values) {
  // Without this check the text would end in "() VALUES ()".
  if (values.empty()) return fail(std::string(texts::kNoColumnsToInsert));
  auto result = run_query(connection, insert_statement(connection, table, values), 0);
  if (!result) return fail(std::move(result.error()));
  // A missing count becomes 0, so 0 alone does not prove that nothing was inserted.
  return result->rows_affected.value_or(0);
}

}  // namespace pelto::zuvdb
