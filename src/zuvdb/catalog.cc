#include "zuvdb/catalog.h"

#include "json/writer.h"
#include "zuvdb/engines.h"

namespace pelto::zuvdb {

std::expected<std::vector<std::string>, std::string> list_tables(const Connection& connection) {
  return on_engine(connection, [](const auto& handle) { return list_tables(handle); });
}

std::expected<std::vector<ForeignKey>, std::string> list_foreign_keys(
    const Connection& connection) {
  return on_engine(connection, [](const auto& handle) { return list_foreign_keys(handle); });
}

std::expected<std::vector<ColumnInfo>, std::string> list_columns(const Connection& connection,
                                                                 std::string_view table) {
  return on_engine(connection, [&](const auto& handle) { return list_columns(handle, table); });
}

std::expected<std::vector<IndexInfo>, std::string> list_indexes(const Connection& connection,
                                                                std::string_view table) {
  return on_engine(connection, [&](const auto& handle) { return list_indexes(handle, table); });
}

std::expected<std::string, std::string> table_definition(const Connection& connection,
                                                         std::string_view table) {
  return on_engine(connection, [&](const auto& handle) { return table_definition(handle, table); });
}

std::string to_json(const std::vector<std::string>& names) {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& name : names) w.string(name);
  w.end_array();
  return out;
}

std::string to_json(const std::vector<ForeignKey>& keys) {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& k : keys) {
    w.begin_object()
        .key("table")
        .string(k.table)
        .key("column")
        .string(k.column)
        .key("ref_table")
        .string(k.ref_table)
        .key("ref_column")
        .string(k.ref_column)
        .end_object();
  }
  w.end_array();
  return out;
}

std::string to_json(const std::vector<ColumnInfo>& columns) {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& c : columns) {
    w.begin_object()
        .key("name")
        .string(c.name)
        .key("data_type")
        .string(c.data_type)
        .key("nullable")
        .boolean(c.nullable)
        .key("key")
        .string(c.key)
        .end_object();
  }
  w.end_array();
  return out;
}

std::string to_json(const std::vector<IndexInfo>& indexes) {
  std::string out;
  json::Writer w(out);
  w.begin_array();
  for (const auto& index : indexes) {
    w.begin_object().key("name").string(index.name).key("unique").boolean(index.unique);
    w.key("columns").begin_array();
    for (const auto& column : index.columns) w.string(column);
    w.end_array().end_object();
  }
  w.end_array();
  return out;
}

}  // namespace pelto::zuvdb
