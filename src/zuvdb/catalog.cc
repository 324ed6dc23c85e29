#include "zuvdb/catalog.h"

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

}  // namespace pelto::zuvdb
