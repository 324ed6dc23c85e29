// The catalogue of a ClickHouse database: SHOW and DESCRIBE statements sent
// like any other, names in ClickHouse's backtick form.

#include "zuvdb/catalog_rows.h"
#include "zuvdb/clickhouse.h"

namespace pelto::zuvdb {
Result<std::vector<std::string>> list_tables(const ClickHouseEndpoint& endpoint) {
  // The list ends after kCatalogCap names, 1000, however many tables there are.
  auto result = clickhouse_query(endpoint, "SHOW TABLES", kCatalogCap);
  if (!result) return fail(std::move(result.error()));
  std::vector<std::string> names;
  for (auto& row : result->rows) {
    // A NULL or missing name is skipped, so the list can be shorter than the reply.
    if (!row.empty() && row[0]) names.push_back(std::move(*row[0]));
  }
  return names;
}

Result<std::vector<ForeignKey>> list_foreign_keys(const ClickHouseEndpoint&) {
  return {};
}

Result<std::vector<ColumnInfo>> list_columns(const ClickHouseEndpoint& endpoint,
                                             std::string_view table) {
  // The table name can't be sent as a bound value here, so it becomes part of the statement and
  // must go through clickhouse_quoted.
  auto result =
      clickhouse_query(endpoint, "DESCRIBE TABLE " + clickhouse_quoted(table), kCatalogCap);
  if (!result) return fail(std::move(result.error()));
  std::vector<ColumnInfo> columns;
  for (const auto& row : result->rows) {
    ColumnInfo c;
    // Columns are read by position, name first and type second; a short row gives empty texts
    // instead of an access past its end.
    c.name = value_or_empty(row, 0);
    c.data_type = value_or_empty(row, 1);
    // Nullability is read from the type text: "Nullable(String)" sets it, "String" does not. `key`
    // stays empty.
    c.nullable = c.data_type.starts_with("Nullable(");
    columns.push_back(std::move(c));
  }
  return columns;
}

Result<std::vector<IndexInfo>> list_indexes(const ClickHouseEndpoint&, std::string_view) {
  return {};
}

Result<std::string> table_definition(const ClickHouseEndpoint& endpoint, std::string_view table) {
  auto result = clickhouse_query(endpoint, "SHOW CREATE TABLE " + clickhouse_quoted(table), 1);
  if (!result) return fail(std::move(result.error()));
  // A reply without rows gives an empty definition, not an error.
  if (result->rows.empty()) return std::string();
  return value_or_empty(result->rows.front(), 0);
}

}  // namespace pelto::zuvdb
