#include "zuvdb/sqlite.h"

#include <sys/stat.h>

#include <charconv>
#include <climits>
#include <optional>
#include <string>

#include "json/utf8.h"
#include "zuvdb/quote.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

std::string message_of(sqlite3* db) {
  return sqlite3_errmsg(db);
}

// Prepares the first statement of `sql`; a text without any statement gives
// a null statement.
Result<Statement> prepare(sqlite3* db, std::string_view sql) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) return fail(sqlite3_errstr(SQLITE_TOOBIG));
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return fail(message_of(db));
  return stmt;
}

// A value that reads as text: storage class TEXT holding valid UTF-8.
std::optional<std::string> text_at(sqlite3_stmt* stmt, int column) {
  if (column >= sqlite3_column_count(stmt)) return std::nullopt;
  if (sqlite3_column_type(stmt, column) != SQLITE_TEXT) return std::nullopt;
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
  std::string text(bytes == nullptr ? "" : std::string_view(bytes, size));
  if (!json::is_valid_utf8(text)) return std::nullopt;
  return text;
}

// A value that reads as an integer: storage class INTEGER.
std::optional<std::int64_t> integer_at(sqlite3_stmt* stmt, int column) {
  if (column >= sqlite3_column_count(stmt)) return std::nullopt;
  if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return std::nullopt;
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
}

// A value as a result shows it.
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

// The SQL function kShownTextFunction: its argument as a result shows it.
void shown_text(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto text = rendered(arguments[0]);
  if (!text) return sqlite3_result_null(context);
  sqlite3_result_text64(context, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Every row's value 0 as text, skipping rows where it is not text; a
// stepping failure ends the list.
Result<std::vector<std::string>> names_of(sqlite3* db, std::string_view sql) {
  auto stmt = prepare(db, sql);
  if (!stmt) return fail(stmt.error());
  std::vector<std::string> names;
  while (*stmt && sqlite3_step(stmt->get()) == SQLITE_ROW) {
    if (auto name = text_at(stmt->get(), 0)) names.push_back(std::move(*name));
  }
  return names;
}

Result<QueryResult> read_rows(sqlite3* db, sqlite3_stmt* stmt, std::uint64_t max_rows,
                              std::chrono::steady_clock::time_point start) {
  QueryResult result;
  result.is_select = true;
  const int count = sqlite3_column_count(stmt);
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    result.columns.push_back(json::to_valid_utf8(name == nullptr ? "" : name));
  }
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return fail(message_of(db));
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
  const bool guarded =
      sqlite3_column_count(stmt.get()) > 0 && sqlite3_stmt_readonly(stmt.get()) == 0;
  if (guarded && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(message_of(db));
  }
  const auto abandon = [&](std::string error) -> Result<QueryResult> {
    stmt.reset();
    if (guarded && sqlite3_get_autocommit(db) == 0) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return fail(std::move(error));
  };
  const int rc = sqlite3_step(stmt.get());
  if (rc == SQLITE_ROW) return abandon(std::string(texts::kExecuteReturnedResults));
  if (rc != SQLITE_DONE) return abandon(message_of(db));
  const auto changes = static_cast<std::uint64_t>(sqlite3_changes64(db));
  stmt.reset();
  if (guarded && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return abandon(message_of(db));
  }
  QueryResult result;
  result.rows_affected = changes;
  result.elapsed_ms = elapsed_ms_since(start);
  return result;
}

}  // namespace

std::string format_real(double value) {
  char buffer[400];  // the longest fixed form of a double is ~330 characters
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return std::to_string(value);
  return std::string(buffer, end);
}

Result<SqliteDb> open_sqlite_file(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    return fail(texts::sqlite_cannot_open(sqlite3_errstr(SQLITE_CANTOPEN), path));
  }
  sqlite3* raw = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  SqliteDb db(raw);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db.get(), 5000);
  if (rc == SQLITE_OK) return db;
  std::string message = db ? message_of(db.get()) : sqlite3_errstr(rc);
  if ((rc & 0xff) == SQLITE_CANTOPEN) message = texts::sqlite_cannot_open(message, path);
  return fail(std::move(message));
}

Result<SqliteHandle> sqlite_connect(const std::string& file) {
  struct stat info {};
  if (file.find('\0') != std::string::npos || ::stat(file.c_str(), &info) != 0) {
    return fail(texts::sqlite_file_not_found(file));
  }
  auto db = open_sqlite_file(file);
  if (!db) return fail(db.error());
  return SqliteHandle(std::move(*db));
}

void SqliteClose::operator()(sqlite3* db) const {
  sqlite3_close(db);
}

Result<QueryResult> run_statement(const SqliteHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start) {
  auto stmt = prepare(handle.db(), sql);
  if (!stmt) return fail(stmt.error());
  if (*stmt) {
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

Result<std::uint64_t> write_by_key(const SqliteHandle& handle, std::string_view count_sql,
                                   std::string_view write_sql) {
  sqlite3* d = handle.db();
  const std::string function(kShownTextFunction);
  if (sqlite3_create_function_v2(d, function.c_str(), 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 nullptr, shown_text, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(message_of(d));
  }
  // The write lock from the start: the count stays true until the commit.
  if (sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return fail(message_of(d));
  }
  const auto abandon = [d](std::string error) -> Result<std::uint64_t> {
    if (sqlite3_get_autocommit(d) == 0) sqlite3_exec(d, "ROLLBACK", nullptr, nullptr, nullptr);
    return fail(std::move(error));
  };
  std::int64_t matched = 0;
  std::int64_t shown = 0;
  {
    auto count = prepare(d, count_sql);
    if (!count) return abandon(count.error());
    if (!*count) return abandon(message_of(d));
    const int rc = sqlite3_step(count->get());
    if (rc != SQLITE_ROW) return abandon(message_of(d));
    matched = sqlite3_column_int64(count->get(), 0);
    shown = sqlite3_column_int64(count->get(), 1);
  }
  if (matched > 1) return abandon(texts::key_matches_rows(static_cast<std::uint64_t>(matched)));
  if (shown > 1) return abandon(texts::key_shown_in_rows(static_cast<std::uint64_t>(shown)));
  std::uint64_t changes = 0;
  {
    auto stmt = prepare(d, write_sql);
    if (!stmt) return abandon(stmt.error());
    if (*stmt) {
      const int needed = sqlite3_bind_parameter_count(stmt->get());
      if (needed != 0) return abandon(texts::wrong_parameter_count(0, needed));
    }
    auto done = execute(d, std::move(*stmt), std::chrono::steady_clock::now());
    if (!done) return abandon(done.error());
    changes = done->rows_affected.value_or(0);
  }
  if (changes > 1) return abandon(texts::key_matches_rows(changes));
  if (sqlite3_exec(d, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return abandon(message_of(d));
  }
  return changes;
}

Result<std::vector<std::string>> list_tables(const SqliteHandle& handle) {
  return names_of(handle.db(),
                  "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                  "'sqlite_%' ORDER BY name");
}

Result<std::vector<ForeignKey>> list_foreign_keys(const SqliteHandle& handle) {
  auto tables =
      names_of(handle.db(),
               "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
  if (!tables) return fail(tables.error());
  std::vector<ForeignKey> keys;
  for (const auto& table : *tables) {
    auto stmt = prepare(handle.db(), "PRAGMA foreign_key_list(" + double_quoted(table) + ")");
    if (!stmt || !*stmt) continue;
    while (sqlite3_step(stmt->get()) == SQLITE_ROW) {
      auto ref_table = text_at(stmt->get(), 2);
      auto column = text_at(stmt->get(), 3);
      if (!ref_table || !column) continue;
      keys.push_back(
          {table, std::move(*column), std::move(*ref_table), text_at(stmt->get(), 4).value_or("")});
    }
  }
  return keys;
}

Result<std::vector<ColumnInfo>> list_columns(const SqliteHandle& handle, std::string_view table) {
  auto stmt = prepare(handle.db(), "PRAGMA table_info(" + double_quoted(table) + ")");
  if (!stmt) return fail(stmt.error());
  std::vector<ColumnInfo> columns;
  if (!*stmt) return columns;
  if (const int n = sqlite3_bind_parameter_count(stmt->get()); n != 0) {
    return fail(texts::wrong_parameter_count(0, n));
  }
  while (sqlite3_step(stmt->get()) == SQLITE_ROW) {
    auto name = text_at(stmt->get(), 1);
    if (!name) continue;
    const auto not_null = integer_at(stmt->get(), 3);
    const auto pk = integer_at(stmt->get(), 5);
    columns.push_back({std::move(*name), text_at(stmt->get(), 2).value_or(""),
                       !not_null || *not_null == 0, pk && *pk >= 1 ? "PRI" : ""});
  }
  return columns;
}

Result<std::vector<IndexInfo>> list_indexes(const SqliteHandle& handle, std::string_view table) {
  std::vector<IndexInfo> indexes;
  {
    auto list = prepare(handle.db(), "PRAGMA index_list(" + double_quoted(table) + ")");
    if (!list) return fail(list.error());
    if (!*list) return indexes;
    if (const int n = sqlite3_bind_parameter_count(list->get()); n != 0) {
      return fail(texts::wrong_parameter_count(0, n));
    }
    while (sqlite3_step(list->get()) == SQLITE_ROW) {
      auto name = text_at(list->get(), 1);
      if (!name) continue;
      const auto unique = integer_at(list->get(), 2);
      indexes.push_back({std::move(*name), unique && *unique != 0, {}});
    }
  }
  for (auto& index : indexes) {
    auto info = prepare(handle.db(), "PRAGMA index_info(" + double_quoted(index.name) + ")");
    if (!info) return fail(info.error());
    if (!*info) continue;
    while (sqlite3_step(info->get()) == SQLITE_ROW) {
      if (auto column = text_at(info->get(), 2)) index.columns.push_back(std::move(*column));
    }
  }
  return indexes;
}

Result<std::string> table_definition(const SqliteHandle& handle, std::string_view table) {
  auto stmt =
      prepare(handle.db(), "SELECT sql FROM sqlite_master WHERE type='table' AND name = ?1");
  if (!stmt) return fail(stmt.error());
  if (sqlite3_bind_text64(stmt->get(), 1, table.data(), table.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    return fail(message_of(handle.db()));
  }
  const int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_DONE) return fail(std::string(texts::kQueryReturnedNoRows));
  if (rc != SQLITE_ROW) return fail(message_of(handle.db()));
  switch (sqlite3_column_type(stmt->get(), 0)) {
    case SQLITE_TEXT:
      return rendered(stmt->get(), 0).value_or("");
    case SQLITE_NULL:
      return fail(texts::invalid_column_type(0, "sql", "Null"));
    case SQLITE_INTEGER:
      return fail(texts::invalid_column_type(0, "sql", "Integer"));
    case SQLITE_FLOAT:
      return fail(texts::invalid_column_type(0, "sql", "Real"));
    default:
      return fail(texts::invalid_column_type(0, "sql", "Blob"));
  }
}

}  // namespace pelto::zuvdb
