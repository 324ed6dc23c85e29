// The catalogue of a MySQL/MariaDB database: the server's SHOW statements
// and information_schema, names in backticks. A row that does not read as
// its statement's rows do fails the whole list.

#include <charconv>

#include "zuvdb/catalog_rows.h"
#include "zuvdb/mysql.h"
#include "zuvdb/mysql_session.h"
#include "zuvdb/text.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {
namespace {

// Takes the whole text or nothing: "7" and "+7" give 7, while "7a", an empty text and a number
// beyond 64 bits give none. The plus sign is removed by hand because `from_chars` does not accept
// one.
std::optional<std::int64_t> as_integer(const RawValue& value) {
  if (!value) return std::nullopt;
  std::string_view text = *value;
  if (text.starts_with('+')) text.remove_prefix(1);
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return number;
}

// Reads every row as exactly `width` text values.
Result<std::vector<std::vector<std::string>>> text_rows(MYSQL* m, std::string_view sql,
                                                        std::size_t width) {
  auto result = fetch_all(m, sql);
  if (!result) return fail(result.error());
  std::vector<std::vector<std::string>> rows;
  for (const auto& raw : result->rows) {
    // A wrong width, a NULL or bytes that are not UTF-8 drop the rows gathered so far: the caller
    // gets a full list or an error, not a part.
    if (raw.size() != width) return fail(texts::mysql_unexpected_row(sql));
    std::vector<std::string> row;
    for (const auto& value : raw) {
      auto text = as_text(value);
      if (!text) return fail(texts::mysql_unexpected_row(sql));
      row.push_back(std::move(*text));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Looks a column up by its exact name, case included, because the columns of SHOW INDEX differ in
// number between servers.
std::optional<std::size_t> column_index(const RawResult& result, std::string_view name) {
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    if (result.columns[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<std::string>> list_tables(const MysqlHandle& handle) {
  // SHOW TABLES works on the connection's current database and lists views as well; without a
  // current database the server answers with an error.
  auto rows = text_rows(handle.session().get(), "SHOW TABLES", 1);
  if (!rows) return fail(rows.error());
  std::vector<std::string> names;
  for (auto& row : *rows) names.push_back(std::move(row[0]));
  return names;
}

Result<std::vector<ForeignKey>> list_foreign_keys(const MysqlHandle& handle) {
  // The view has one row per key column, so a foreign key over two columns gives two entries. The
  // IS NOT NULL condition leaves out primary and unique keys, whose referenced names are NULL and
  // would make `text_rows` fail.
  auto rows = text_rows(handle.session().get(),
                        "SELECT TABLE_NAME, COLUMN_NAME, REFERENCED_TABLE_NAME, "
                        "REFERENCED_COLUMN_NAME FROM information_schema.KEY_COLUMN_USAGE WHERE "
                        "REFERENCED_TABLE_NAME IS NOT NULL AND TABLE_SCHEMA = DATABASE()",
                        4);
  if (!rows) return fail(rows.error());
  std::vector<ForeignKey> keys;
  for (auto& r : *rows) {
    keys.push_back({std::move(r[0]), std::move(r[1]), std::move(r[2]), std::move(r[3])});
  }
  return keys;
}

Result<std::vector<ColumnInfo>> list_columns(const MysqlHandle& handle, std::string_view table) {
  const std::string sql = "SHOW COLUMNS FROM " + backtick_quoted(table);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return fail(result.error());
  std::vector<ColumnInfo> columns;
  for (const auto& row : result->rows) {
    // Field, Type, Null, Key, Default (text or NULL), Extra.
    if (row.size() != 6) return fail(texts::mysql_unexpected_row(sql));
    auto field = as_text(row[0]);
    auto type = as_text(row[1]);
    auto null = as_text(row[2]);
    auto key = as_text(row[3]);
    // NULL is a normal default and passes; a default that is present must still be valid text,
    // though neither it nor Extra is kept.
    const bool default_ok = !row[4] || as_text(row[4]);
    if (!field || !type || !null || !key || !default_ok || !as_text(row[5])) {
      return fail(texts::mysql_unexpected_row(sql));
    }
    const bool nullable = null->size() == 3 && ascii_lower(*null) == "yes";
    columns.push_back({std::move(*field), std::move(*type), nullable, std::move(*key)});
  }
  return columns;
}

// Reads SHOW INDEX by column name. The server sends one row per indexed column, so an index over
// two columns reaches `add_index_row` twice under the same name, in the server's order.
Result<std::vector<IndexInfo>> list_indexes(const MysqlHandle& handle, std::string_view table) {
  const std::string sql = "SHOW INDEX FROM " + backtick_quoted(table);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return fail(result.error());
  const auto key_name = column_index(*result, "Key_name");
  const auto non_unique = column_index(*result, "Non_unique");
  const auto column_name = column_index(*result, "Column_name");
  std::vector<IndexInfo> indexes;
  for (const auto& row : result->rows) {
    // Without a Key_name column no row can be assigned to an index, and the list stays empty. The
    // other two columns are optional in the same way: lacking them, an index counts as not unique
    // and its column name is empty.
    if (!key_name) continue;
    auto name = as_text(row[*key_name]);
    if (!name) return fail(texts::mysql_unexpected_row(sql));
    bool unique = false;
    if (non_unique) {
      const auto value = as_integer(row[*non_unique]);
      if (!value) return fail(texts::mysql_unexpected_row(sql));
      // The server's flag is the reverse of the field: 0 in Non_unique means unique.
      unique = *value == 0;
    }
    std::string column;
    if (column_name) {
      auto text = as_text(row[*column_name]);
      if (!text) return fail(texts::mysql_unexpected_row(sql));
      column = std::move(*text);
    }
    add_index_row(indexes, std::move(*name), unique, std::move(column));
  }
  return indexes;
}

Result<std::string> table_definition(const MysqlHandle& handle, std::string_view table) {
  const std::string sql = "SHOW CREATE TABLE " + backtick_quoted(table);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return fail(result.error());
  // No row is reported as an empty definition and not as an error.
  if (result->rows.empty()) return std::string();
  const auto& first = result->rows.front();
  // The expected row is the table's name and its CREATE statement; the name is only checked, the
  // statement is returned.
  if (first.size() != 2 || !as_text(first[0])) {
    return fail(texts::mysql_unexpected_row(sql));
  }
  auto definition = as_text(first[1]);
  if (!definition) return fail(texts::mysql_unexpected_row(sql));
  return *definition;
}

namespace {

// What a column of a type in information_schema's DATA_TYPE can hold.
KeyKind kind_of_type(std::string_view type) {
  // DATA_TYPE is the bare type name, "varchar" and not "varchar(20)", so whole names are compared.
  // A type in none of the lists, such as "json" or "bit", ends as Unknown, the kind for which
  // every row is read; a type belongs in `kExact` only if its own comparison finds each value that
  // reads as the text.
  static constexpr std::string_view kExact[] = {
      "tinyint", "smallint", "mediumint", "int",        "bigint",   "decimal", "char",
      "varchar", "tinytext", "text",      "mediumtext", "longtext", "date",    "datetime",
      "time",    "year",     "enum",      "set",        "uuid",     "inet4",   "inet6"};
  static constexpr std::string_view kBytes[] = {"binary", "varbinary",  "tinyblob",
                                                "blob",   "mediumblob", "longblob"};
  const std::string lower = ascii_lower(type);
  for (std::string_view t : kExact) {
    if (lower == t) return KeyKind::Exact;
  }
  for (std::string_view t : kBytes) {
    if (lower == t) return KeyKind::Bytes;
  }
  if (lower == "float" || lower == "double") return KeyKind::Float;
  if (lower == "timestamp") return KeyKind::Instant;
  return KeyKind::Unknown;
}

}  // namespace

// Gives one kind per pair of `pk`, in the same order, from a single query. It has no way to return
// an error, so a failed query leaves the kinds at Unknown, which costs reading more rows but
// misses none.
std::vector<KeyKind> key_kinds(const MysqlHandle& handle, std::string_view table,
                               const PairList& pk) {
  // The handle's dialect and not the engine's default: the table and column names below are
  // written as literals, whose backslashes must be read as the session's sql_mode reads them.
  const SqlDialect d = dialect_of(handle);
  std::string sql;
  for (std::size_t i = 0; i < pk.size(); ++i) {
    if (!sql.empty()) sql += " UNION ALL ";
    // Each branch carries its pair's position as a number, as UNION ALL promises no order and a
    // column not found sends no row. Two pairs give "SELECT 0, DATA_TYPE ..." and "SELECT 1,
    // DATA_TYPE ..."; if only the second is found, the row starting with 1 sets `kinds[1]` and
    // `kinds[0]` stays Unknown.
    sql += "SELECT " + std::to_string(i) +
           ", DATA_TYPE FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() AND "
           "TABLE_NAME = " +
           quote_literal(d, std::string(table)) +
           " AND COLUMN_NAME = " + quote_literal(d, pk[i].first);
  }
  std::vector<KeyKind> kinds(pk.size(), KeyKind::Unknown);
  auto result = fetch_all(handle.session().get(), sql);
  if (!result) return kinds;  // every row is read, as for a column not found
  for (const auto& row : result->rows) {
    if (row.size() != 2) continue;
    const auto index = as_integer(row[0]);
    const auto type = as_text(row[1]);
    // Keeps the write below inside `kinds`, which has `pk.size()` entries.
    if (!index || !type || *index < 0 || static_cast<std::size_t>(*index) >= pk.size()) continue;
    kinds[static_cast<std::size_t>(*index)] = kind_of_type(*type);
  }
  return kinds;
}

}  // namespace pelto::zuvdb
