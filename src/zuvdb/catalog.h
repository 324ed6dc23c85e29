#pragma once

// What the browser lists about a database: tables, foreign keys, columns,
// indexes and a table's definition. Each works on an open connection with
// fixed statements; names enter them only in quoted form.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/record_fields.h"
#include "zuvdb/connection.h"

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

std::expected<std::vector<std::string>, std::string> list_tables(const Connection& connection);
std::expected<std::vector<ForeignKey>, std::string> list_foreign_keys(const Connection& connection);
std::expected<std::vector<ColumnInfo>, std::string> list_columns(const Connection& connection,
                                                                 std::string_view table);
std::expected<std::vector<IndexInfo>, std::string> list_indexes(const Connection& connection,
                                                                std::string_view table);
// The CREATE TABLE text the engine keeps for the table.
std::expected<std::string, std::string> table_definition(const Connection& connection,
                                                         std::string_view table);

}  // namespace pelto::zuvdb

namespace pelto::ipc {

// Written to the page by ipc::page_json: members named and ordered as below.
template <>
struct RecordDef<zuvdb::ForeignKey> {
  using S = zuvdb::ForeignKey;
  static constexpr std::string_view kName = "ForeignKey";
  static constexpr auto kFields =
      std::make_tuple(required("table", &S::table), required("column", &S::column),
                      required("ref_table", &S::ref_table), required("ref_column", &S::ref_column));
};

template <>
struct RecordDef<zuvdb::ColumnInfo> {
  using S = zuvdb::ColumnInfo;
  static constexpr std::string_view kName = "ColumnInfo";
  static constexpr auto kFields =
      std::make_tuple(required("name", &S::name), required("data_type", &S::data_type),
                      required("nullable", &S::nullable), required("key", &S::key));
};

template <>
struct RecordDef<zuvdb::IndexInfo> {
  using S = zuvdb::IndexInfo;
  static constexpr std::string_view kName = "IndexInfo";
  static constexpr auto kFields = std::make_tuple(
      required("name", &S::name), required("unique", &S::unique), required("columns", &S::columns));
};

}  // namespace pelto::ipc
