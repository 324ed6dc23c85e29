/*
 * Runs one SQL statement on an open SQLite connection and turns stored values into display text.
 * run_statement prepares the text and refuses one with parameters, then takes one of two paths:
 * the read path collects rows up to a limit, the write path takes a single step and reports a
 * change count. Result rows and the SQL function registered by key_write_session share one
 * rendering, so text computed inside SQL agrees with text shown in a result. Errors are read from
 * the connection, so they must be fetched before another call on it replaces them.
 */
#include "zuvdb/sqlite.h"

#include <charconv>
#include <climits>
#include <optional>
#include <string>

#include "json/utf8.h"
#include "zuvdb/quote.h"
#include "zuvdb/sqlite_statement.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

// Copies the text, because SQLite owns the buffer and later calls on the connection overwrite it.
std::string message_of(sqlite3* db) {
  return sqlite3_errmsg(db);
}

Result<Statement> prepare(sqlite3* db, std::string_view sql) {
  // The length goes to SQLite as an int; a larger size would wrap in the cast, and a negative
  // length means "read up to the first NUL".
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail(sqlite3_errstr(SQLITE_TOOBIG));
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return fail(message_of(db));
  return stmt;
}

std::optional<std::string> rendered(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return std::nullopt;
    case SQLITE_INTEGER:
      return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
      return format_real(sqlite3_value_double(value));
    case SQLITE_BLOB:
      return "<" + std::to_string(sqlite3_value_bytes(value)) + " bytes>";
    default: {
      // The text call must come before the byte count: it may convert the value to UTF-8, and the
      // count then refers to the converted form. Null comes back when memory runs out.
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
      return json::to_valid_utf8(bytes == nullptr ? std::string_view()
                                                  : std::string_view(bytes, size));
    }
  }
}

std::optional<std::string> rendered(sqlite3_stmt* stmt, int column) {
  return rendered(sqlite3_column_value(stmt, column));
}

namespace {

// The SQL function kShownTextFunction: its argument as a result shows it.
void shown_text(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto text = rendered(arguments[0]);
  if (!text) return sqlite3_result_null(context);
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, since `text` dies when this function
  // returns.
  sqlite3_result_text64(context, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

Result<QueryResult> read_rows(sqlite3* db, sqlite3_stmt* stmt, std::uint64_t max_rows,
                              std::chrono::steady_clock::time_point start) {
  QueryResult result;
  result.is_select = true;
  const int count = sqlite3_column_count(stmt);
  // Names are taken before the first step, so a result without rows still has its columns.
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    result.columns.push_back(json::to_valid_utf8(name == nullptr ? "" : name));
  }
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fail(message_of(db));
    // Tested only once a further row has arrived. With max_rows 2, a two-row result ends with
    // SQLITE_DONE and is not truncated; a third row sets the flag and is dropped.
    if (result.rows.size() == max_rows) {
      result.truncated = true;
      break;
    }
    Row row;
    row.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) row.push_back(rendered(stmt, i));
    result.rows.push_back(std::move(row));
  }
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

// A statement that changes data and also returns rows (RETURNING) makes its
// change in its first step. Since the write path refuses statements that
// yield rows, such a statement runs inside a transaction that is rolled back
// when it does, so a refused statement leaves the data as it was.
Result<QueryResult> execute(sqlite3* db, Statement stmt,
                            std::chrono::steady_clock::time_point start) {
  if (!stmt) return fail(message_of(db));  // no statement in the text
  // A SELECT has columns but is read-only, and a plain UPDATE has none, so neither is guarded;
  // INSERT ... RETURNING is both and gets the transaction.
  const bool guarded =
      sqlite3_column_count(stmt.get()) > 0 && sqlite3_stmt_readonly(stmt.get()) == 0;
  if (guarded && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(message_of(db));
  }
  // Takes the error by value: the message is copied before finalizing and ROLLBACK can change what
  // the connection reports.
  const auto abandon = [&](std::string error) -> Result<QueryResult> {
    stmt.reset();
    // Some failures make SQLite roll back by itself; autocommit is then on again and a second
    // ROLLBACK would only fail.
    if (guarded && sqlite3_get_autocommit(db) == 0) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return fail(std::move(error));
  };
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) return abandon(std::string(texts::kExecuteReturnedResults));
  if (rc != SQLITE_DONE) return abandon(message_of(db));
  const auto changes = static_cast<std::uint64_t>(sqlite3_changes64(db));
  // Finalized first, so this statement is no longer active when COMMIT runs.
  stmt.reset();
  if (guarded && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // A failed COMMIT can leave the transaction open, so it takes the rollback path too.
    return abandon(message_of(db));
  }
  QueryResult result;
  result.rows_affected = changes;
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

}  // namespace

std::string format_real(double value) {
  // Whole values lose their point: 2.0 gives "2", while 1e-7 gives "0.0000001".
  char buffer[400];  // the longest fixed form of a double is ~330 characters
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  // to_chars writes no terminating NUL, so the string is bounded by `end`.
  return std::string(buffer, end);
}

Result<QueryResult> run_statement(const SqliteHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start) {
  auto stmt = prepare(handle.db(), sql);
  if (!stmt) return fail(stmt.error());
  if (*stmt) {
    // SQLite reads unbound parameters as NULL, so "... WHERE id = ?" would run and quietly match
    // nothing; it fails here with got 0, needed 1.
    const int needed = sqlite3_bind_parameter_count(stmt->get());
    if (needed != 0) return fail(texts::wrong_parameter_count(0, needed));
  }
  if (read_only) {
    if (!*stmt) return fail(message_of(handle.db()));
    return read_rows(handle.db(), stmt->get(), max_rows, start);
  }
  return execute(handle.db(), std::move(*stmt), start);
}

SqlDialect dialect_of(const SqliteHandle&) {
  return dialect_of(Engine::Sqlite);
}

Result<KeyWriteSession> key_write_session(const SqliteHandle& handle) {
  sqlite3* d = handle.db();
  const std::string function(kShownTextFunction);
  // Registering the same name and argument count again replaces the earlier function, so repeated
  // sessions on one connection do not pile up. The deterministic flag holds because the result
  // depends on the argument alone.
  if (sqlite3_create_function_v2(d, function.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 nullptr, shown_text, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(message_of(d));
  }
  KeyWriteSession session;
  session.begin = "BEGIN IMMEDIATE";
  // SQLite's typeof gives the storage class of each single value, which can differ between rows of
  // one column.
  session.stored_type = "typeof";
  return session;
}

}  // namespace pelto::zuvdb
