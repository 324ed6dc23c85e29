#include "zuvdb/catalog.h"

#include "json/writer.h"
#include "zuvdb/mysql.h"
#include "zuvdb/sqlite.h"

namespace pelto::zuvdb {
namespace {

// Calls `on_mysql(handle)` or `on_sqlite(file)` for the connection's engine;
// an engine added to EngineHandle fails to compile here until it is handled.
template <typename OnMysql, typename OnSqlite>
auto by_engine(const Connection& connection, OnMysql on_mysql, OnSqlite on_sqlite) {
  return std::visit(
      [&](const auto& handle) {
        using H = std::decay_t<decltype(handle)>;
        if constexpr (std::is_same_v<H, MysqlHandle>) {
          return on_mysql(handle);
        } else {
          static_assert(std::is_same_v<H, SqliteHandle>);
          return on_sqlite(handle.file);
        }
      },
      connection.handle());
}

}  // namespace

std::expected<std::vector<std::string>, std::string> list_tables(const Connection& connection) {
  return by_engine(connection, mysql_list_tables, sqlite_list_tables);
}

std::expected<std::vector<ForeignKey>, std::string> list_foreign_keys(
    const Connection& connection) {
  return by_engine(connection, mysql_list_foreign_keys, sqlite_list_foreign_keys);
}

std::expected<std::vector<ColumnInfo>, std::string> list_columns(const Connection& connection,
                                                                 std::string_view table) {
  return by_engine(
      connection, [&](const MysqlHandle& h) { return mysql_list_columns(h, table); },
      [&](const std::string& file) { return sqlite_list_columns(file, table); });
}

std::expected<std::vector<IndexInfo>, std::string> list_indexes(const Connection& connection,
                                                                std::string_view table) {
  return by_engine(
      connection, [&](const MysqlHandle& h) { return mysql_list_indexes(h, table); },
      [&](const std::string& file) { return sqlite_list_indexes(file, table); });
}

std::expected<std::string, std::string> table_definition(const Connection& connection,
                                                         std::string_view table) {
  return by_engine(
      connection, [&](const MysqlHandle& h) { return mysql_table_definition(h, table); },
      [&](const std::string& file) { return sqlite_table_definition(file, table); });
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
