// The catalogue of an SQLite database: sqlite_master and the table and
// index pragmas, names in double quotes.

#include <optional>
#include <string>

#include "json/utf8.h"
#include "zuvdb/sqlite.h"
#include "zuvdb/sqlite_statement.h"
#include "zuvdb/text.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

// A value that reads as text: storage class TEXT holding valid UTF-8.
std::optional<std::string> text_at(sqlite3_stmt* stmt, int column) {
  // SQLite leaves reads beyond the last column undefined, so a row with fewer columns than
  // expected gives no value instead.
  if (column >= sqlite3_column_count(stmt)) return std::nullopt;
  // The type must be read before sqlite3_column_text, which may convert the value in place. An
  // integer 5 therefore gives nothing, not "5".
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
  // No conversion takes place: the text "1" counts as no integer.
  if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER) return std::nullopt;
  return static_cast<std::int64_t>(sqlite3_column_int64(stmt, column));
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

}  // namespace

Result<std::vector<std::string>> list_tables(const SqliteHandle& handle) {
  // The sqlite_ prefix is reserved for SQLite's internal tables, such as sqlite_sequence, which
  // are left out here.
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
      // In a foreign_key_list row, value 2 is the referenced table, 3 the local column and 4 the
      // referenced column. A key over two columns comes as two rows and so becomes two entries.
      auto ref_table = text_at(stmt->get(), 2);
      auto column = text_at(stmt->get(), 3);
      if (!ref_table || !column) continue;
      // Value 4 is NULL when the constraint names only the parent table, as in "REFERENCES
      // parent"; the entry then holds an empty column name.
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
    // The notnull flag is inverted, and an unreadable one counts as nullable. The pk value is the
    // column's 1-based place in the primary key, 0 outside it: for PRIMARY KEY (a, b) the values
    // are 1 and 2, and both columns get "PRI".
    columns.push_back({std::move(*name), text_at(stmt->get(), 2).value_or(""),
                       !not_null || *not_null == 0, pk && *pk >= 1 ? "PRI" : ""});
  }
  return columns;
}

// Works in two passes: the inner block gathers the indexes and finalizes its statement at the
// closing brace, then each index is asked for its columns.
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
      // The name is NULL for an expression, so an index on (a, lower(b)) lists only a.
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
  // SQLITE_DONE on the first step means that no such table exists; it is kept apart from a real
  // stepping failure.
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

namespace {

// Calls `on_row` for each row of `sql` with `table` bound to ?1; a failure
// ends the rows.
template <class OnRow>
void each_row(sqlite3* db, std::string_view sql, std::string_view table, const OnRow& on_row) {
  auto stmt = prepare(db, sql);
  // Failures are not reported, so to the caller they look like a table without rows; key_kinds
  // then stays with its starting values.
  if (!stmt || !*stmt) return;
  if (sqlite3_bind_text64(stmt->get(), 1, table.data(), table.size(), SQLITE_TRANSIENT,
                          SQLITE_UTF8) != SQLITE_OK) {
    return;
  }
  while (sqlite3_step(stmt->get()) == SQLITE_ROW) on_row(stmt->get());
}

}  // namespace

// Returns one kind per entry of `pk`, in the same order. Three lookups supply the facts: whether
// the table is STRICT, whether its primary key has an index, and the columns with their types. A
// key name that matches no column stays Unknown.
std::vector<KeyKind> key_kinds(const SqliteHandle& handle, std::string_view table,
                               const PairList& pk) {
  sqlite3* db = handle.db();
  bool strict = false;
  bool seen = false;
  each_row(db, "SELECT strict FROM pragma_table_list(?1)", table, [&](sqlite3_stmt* row) {
    // The same table name can occur in several schemas, such as main and temp, and each gives a
    // row. All must be strict: values 1 then 0 give true, then false. Without any row the result
    // stays false.
    strict = (seen ? strict : true) && integer_at(row, 0).value_or(0) != 0;
    seen = true;
  });
  // A table with an index made for its primary key has no rowid key.
  bool key_index = false;
  // This tells a rowid key from INTEGER PRIMARY KEY DESC and from the key of a WITHOUT ROWID
  // table, whose declared type can also be "integer".
  each_row(db, "SELECT origin FROM pragma_index_list(?1)", table,
           [&](sqlite3_stmt* row) { key_index = key_index || text_at(row, 0) == "pk"; });
  struct Column {
    std::string name;
    std::string type;
    bool in_key;
  };
  std::vector<Column> columns;
  each_row(db, "SELECT name, type, pk FROM pragma_table_xinfo(?1)", table, [&](sqlite3_stmt* row) {
    // Names and types are folded because SQLite ignores ASCII case in both; the key names below
    // are folded the same way.
    columns.push_back({ascii_lower(text_at(row, 0).value_or("")),
                       ascii_lower(text_at(row, 1).value_or("")),
                       integer_at(row, 2).value_or(0) > 0});
  });
  std::size_t key_columns = 0;
  // Counts the key's columns, since a column of a composite key is never an alias of the rowid,
  // even when declared INTEGER.
  for (const auto& c : columns) key_columns += c.in_key ? 1 : 0;
  std::vector<KeyKind> kinds;
  for (const auto& pair : pk) {
    const std::string name = ascii_lower(pair.first);
    KeyKind kind = KeyKind::Unknown;
    for (const auto& c : columns) {
      if (c.name != name) continue;
      // Only the exact type "integer" makes a rowid key: "id INTEGER PRIMARY KEY" is Exact, while
      // "id INT PRIMARY KEY" is Dynamic unless the table is STRICT.
      const bool rowid = c.in_key && key_columns == 1 && !key_index && c.type == "integer";
      const bool strict_integer = strict && (c.type == "int" || c.type == "integer");
      kind = rowid || strict_integer ? KeyKind::Exact : KeyKind::Dynamic;
    }
    kinds.push_back(kind);
  }
  return kinds;
}

}  // namespace pelto::zuvdb
