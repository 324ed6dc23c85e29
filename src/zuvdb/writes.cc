#include "zuvdb/writes.h"

#include <charconv>

#include "zuvdb/errors.h"
#include "zuvdb/mysql.h"
#include "zuvdb/query.h"
#include "zuvdb/sqlite.h"

namespace pelto::zuvdb {
namespace {

using Error = std::unexpected<std::string>;

// The engine name's dialect, with MySQL's literals written for the sql_mode
// the session is in (NO_BACKSLASH_ESCAPES reads a backslash as itself).
SqlDialect session_dialect(const Connection& connection, std::string_view engine) {
  SqlDialect dialect = dialect_of(engine);
  if (const auto* mysql = std::get_if<MysqlHandle>(&connection.handle())) {
    dialect.backslash_escapes = mysql_backslash_escapes(*mysql);
  }
  return dialect;
}

std::expected<std::uint64_t, std::string> run_write(const Connection& connection,
                                                    const std::string& sql) {
  auto result = run_query(connection, sql, 0);
  if (!result) return Error(result.error());
  return result->rows_affected.value_or(0);
}

std::uint64_t count_in(const QueryResult& result) {
  std::uint64_t n = 0;
  if (result.rows.empty() || result.rows[0].empty() || !result.rows[0][0]) return n;
  const std::string& text = *result.rows[0][0];
  std::from_chars(text.data(), text.data() + text.size(), n);
  return n;
}

// Counts the rows the key matches and writes, in one transaction of the
// session; a key that matches more than one row writes nothing.
std::expected<std::uint64_t, std::string> write_in_transaction(const Connection& connection,
                                                               const std::string& count_sql,
                                                               const std::string& write_sql) {
  if (auto begin = run_query(connection, "BEGIN", 0); !begin) return Error(begin.error());
  const auto abandon = [&](std::string error) -> std::expected<std::uint64_t, std::string> {
    static_cast<void>(run_query(connection, "ROLLBACK", 0));
    return Error(std::move(error));
  };
  auto counted = run_query(connection, count_sql, 1);
  if (!counted) return abandon(counted.error());
  if (const auto matched = count_in(*counted); matched > 1) {
    return abandon(errors::key_matches_rows(matched));
  }
  auto written = run_query(connection, write_sql, 0);
  if (!written) return abandon(written.error());
  const std::uint64_t changed = written->rows_affected.value_or(0);
  if (changed > 1) return abandon(errors::key_matches_rows(changed));
  if (auto commit = run_query(connection, "COMMIT", 0); !commit) return abandon(commit.error());
  return changed;
}

// An update or delete by key: it changes the one row the key matches, or
// nothing. ClickHouse has neither transactions nor such statements: the
// statement is sent as it is, for the server to answer.
std::expected<std::uint64_t, std::string> write_by_key(const Connection& connection,
                                                       const SqlDialect& dialect,
                                                       std::string_view table, const PairList& pk,
                                                       const std::string& write_sql) {
  const auto& handle = connection.handle();
  if (std::holds_alternative<ClickHouseEndpoint>(handle)) return run_write(connection, write_sql);
  std::string count_sql = "SELECT COUNT(*) FROM " + quote_ident(dialect, table) + " WHERE " +
                          where_clause(dialect, pk);
  if (const auto* sqlite = std::get_if<SqliteHandle>(&handle)) {
    return sqlite_write_by_key(sqlite->file, count_sql, write_sql);
  }
  // MySQL: the matched rows stay locked until the commit (InnoDB).
  if (std::holds_alternative<MysqlHandle>(handle)) count_sql += " FOR UPDATE";
  return write_in_transaction(connection, count_sql, write_sql);
}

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

}  // namespace

std::string update_statement(std::string_view engine, std::string_view table,
                             std::string_view column, const std::optional<std::string>& value,
                             const PairList& pk) {
  return update_text(dialect_of(engine), table, column, value, pk);
}

std::string delete_statement(std::string_view engine, std::string_view table, const PairList& pk) {
  return delete_text(dialect_of(engine), table, pk);
}

std::string insert_statement(std::string_view engine, std::string_view table,
                             const PairList& values) {
  return insert_text(dialect_of(engine), table, values);
}

std::expected<std::uint64_t, std::string> update_cell(
    const Connection& connection, std::string_view engine, std::string_view table,
    std::string_view column, const std::optional<std::string>& value, const PairList& pk) {
  if (pk.empty()) return Error(std::string(errors::kNoPrimaryKeyEdit));
  const SqlDialect d = session_dialect(connection, engine);
  return write_by_key(connection, d, table, pk, update_text(d, table, column, value, pk));
}

std::expected<std::uint64_t, std::string> delete_row(const Connection& connection,
                                                     std::string_view engine,
                                                     std::string_view table, const PairList& pk) {
  if (pk.empty()) return Error(std::string(errors::kNoPrimaryKeyDelete));
  const SqlDialect d = session_dialect(connection, engine);
  return write_by_key(connection, d, table, pk, delete_text(d, table, pk));
}

std::expected<std::uint64_t, std::string> insert_row(const Connection& connection,
                                                     std::string_view engine,
                                                     std::string_view table,
                                                     const PairList& values) {
  if (values.empty()) return Error(std::string(errors::kNoColumnsToInsert));
  const SqlDialect d = session_dialect(connection, engine);
  return run_write(connection, insert_text(d, table, values));
}

}  // namespace pelto::zuvdb
