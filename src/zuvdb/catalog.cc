/*
 * Passes each catalogue request to the engine behind an open connection. on_engine receives a
 * generic lambda, and the call inside it, though it has the same name as the function around it,
 * is resolved by the type of the engine's handle. An engine therefore needs an overload of all
 * five functions for its handle type.
 */
#include "zuvdb/catalog.h"

#include "zuvdb/engines.h"

namespace pelto::zuvdb {

Result<std::vector<std::string>> list_tables(const Connection& connection) {
  return on_engine(connection, [](const auto& handle) { return list_tables(handle); });
}

Result<std::vector<ForeignKey>> list_foreign_keys(const Connection& connection) {
  return on_engine(connection, [](const auto& handle) { return list_foreign_keys(handle); });
}

Result<std::vector<ColumnInfo>> list_columns(const Connection& connection, std::string_view table) {
  return on_engine(connection, [&](const auto& handle) { return list_columns(handle, table); });
}

Result<std::vector<IndexInfo>> list_indexes(const Connection& connection, std::string_view table) {
  return on_engine(connection, [&](const auto& handle) { return list_indexes(handle, table); });
}

Result<std::string> table_definition(const Connection& connection, std::string_view table) {
  return on_engine(connection, [&](const auto& handle) { return table_definition(handle, table); });
}

}  // namespace pelto::zuvdb
