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

// `build(dialect)` gives the statement in the session's dialect; it changes
// the one row `pk` matches, or nothing.
template <class Build>
Result<std::uint64_t> by_key(const Connection& connection, std::string_view table,
                             const PairList& pk, Build build) {
  return on_engine(connection, [&](const auto& handle) {
    const SqlDialect d = dialect_of(handle);
    return write_by_key(handle, count_text(d, table, pk), build(d));
  });
}

}  // namespace

std::string update_statement(Engine engine, std::string_view table, std::string_view column,
                             const std::optional<std::string>& value, const PairList& pk) {
  return update_text(dialect_of(engine), table, column, value, pk);
}

std::string delete_statement(Engine engine, std::string_view table, const PairList& pk) {
  return delete_text(dialect_of(engine), table, pk);
}

std::string insert_statement(Engine engine, std::string_view table, const PairList& values) {
  return insert_text(dialect_of(engine), table, values);
}

Result<std::uint64_t> update_cell(const Connection& connection, std::string_view table,
                                  std::string_view column, const std::optional<std::string>& value,
                                  const PairList& pk) {
  if (pk.empty()) return fail(std::string(texts::kNoPrimaryKeyEdit));
  return by_key(connection, table, pk,
                [&](const SqlDialect& d) { return update_text(d, table, column, value, pk); });
}

Result<std::uint64_t> delete_row(const Connection& connection, std::string_view table,
                                 const PairList& pk) {
  if (pk.empty()) return fail(std::string(texts::kNoPrimaryKeyDelete));
  return by_key(connection, table, pk,
                [&](const SqlDialect& d) { return delete_text(d, table, pk); });
}

Result<std::uint64_t> insert_row(const Connection& connection, std::string_view table,
                                 const PairList& values) {
  if (values.empty()) return fail(std::string(texts::kNoColumnsToInsert));
  const std::string sql = on_engine(connection, [&](const auto& handle) {
    return insert_text(dialect_of(handle), table, values);
  });
  auto result = run_query(connection, sql, 0);
  if (!result) return fail(std::move(result.error()));
  return result->rows_affected.value_or(0);
}

}  // namespace pelto::zuvdb
