#pragma once

// What the browser lists about a database: tables, foreign keys, columns,
// indexes and a table's definition. Each works on an open connection with
// fixed statements; names enter them only in quoted form.

#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/connection.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

struct ForeignKey {
  std::string table;
  std::string column;
  std::string ref_table;
  std::string ref_column;  // empty when the engine does not name it
  bool operator==(const ForeignKey&) const = default;
};

struct ColumnInfo {
  std::string name;
  std::string data_type;
  bool nullable = false;
  std::string key;  // "PRI" for a primary-key column; MySQL: the server's Key value
  bool operator==(const ColumnInfo&) const = default;
};

struct IndexInfo {
  std::string name;
  bool unique = false;
  std::vector<std::string> columns;  // in key order
  bool operator==(const IndexInfo&) const = default;
};

Result<std::vector<std::string>> list_tables(const Connection& connection);
Result<std::vector<ForeignKey>> list_foreign_keys(const Connection& connection);
Result<std::vector<ColumnInfo>> list_columns(const Connection& connection, std::string_view table);
Result<std::vector<IndexInfo>> list_indexes(const Connection& connection, std::string_view table);
// The CREATE TABLE text the engine keeps for the table.
Result<std::string> table_definition(const Connection& connection, std::string_view table);

}  // namespace pelto::zuvdb
