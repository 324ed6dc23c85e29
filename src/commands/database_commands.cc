/*
 * Nearly all bodies here are one call of with_connection, given two callables: an operation on the
 * open connection and a converter that turns its value into JSON text. A failed lookup, connect or
 * operation ends the chain, and its error text is passed on as it is. Records go through json_of,
 * by the RecordDef tables; the writes give a count and the table definition gives a string.
 * db_connections opens no connection: it fills the registry in which the others look up their key,
 * so a key is unknown until it has run.
 */
#include "commands/database_commands.h"

#include "commands/database_records.h"
#include "ipc/page_form.h"
#include "json/writer.h"
#include "zuvdb/catalog.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"
#include "zuvdb/writes.h"

namespace pelto::commands {
namespace {

// Looks the key up, connects, runs `operation(connection, config)` and turns
// its value into JSON with `to_json`. The connection is dropped on return.
template <typename Operation, typename ToJson>
DbResult with_connection(const ConnectionRegistry& registry, const std::string& key,
                         Operation operation, ToJson to_json_text) {
  // `config` is a copy, so the registry's lock is already free while connecting and querying, and
  // a rebuild meanwhile does not change the settings used here.
  auto config = registry.connection_by_key(key);
  if (!config) return std::unexpected(std::move(config.error()));
  auto connection = zuvdb::connect(*config);
  if (!connection) return std::unexpected(std::move(connection.error()));
  auto value = operation(*connection, *config);
  if (!value) return std::unexpected(std::move(value.error()));
  // Converted while the connection is still open; the returned string owns its text, so nothing in
  // it depends on the connection.
  return to_json_text(*value);
}

std::string json_of(const auto& value) {
  return ipc::page_json(value);
}

// The result of the three writes, as a bare number: 3 rows give the text 3.
std::string json_count(std::uint64_t count) {
  std::string out;
  json::append_u64(out, count);
  return out;
}

std::string json_text(const std::string& text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

}  // namespace

// The one body that changes the registry, hence the non-const reference. It returns a plain string
// because a site without usable settings is left out rather than reported as an error.
std::string db_connections(ConnectionRegistry& registry, const std::vector<SiteEntry>& sites) {
  return to_json(registry.rebuild(sites));
}

DbResult db_tables(const ConnectionRegistry& registry, const std::string& key) {
  return with_connection(
      registry, key, [](const auto& c, const auto&) { return zuvdb::list_tables(c); },
      [](const auto& v) { return json_of(v); });
}

DbResult db_query(const ConnectionRegistry& registry, const std::string& key,
                  const std::string& sql) {
  // The lambda may hold `sql` by reference because with_connection calls it before returning. The
  // cap of 500 rows is handed to the library with the statement.
  return with_connection(
      registry, key,
      [&](const auto& c, const auto&) { return zuvdb::run_query(c, sql, kQueryRowCap); },
      [](const auto& v) { return json_of(v); });
}

DbResult db_columns(const ConnectionRegistry& registry, const std::string& key,
                    const std::string& table) {
  return with_connection(
      registry, key, [&](const auto& c, const auto&) { return zuvdb::list_columns(c, table); },
      [](const auto& v) { return json_of(v); });
}

DbResult db_indexes(const ConnectionRegistry& registry, const std::string& key,
                    const std::string& table) {
  return with_connection(
      registry, key, [&](const auto& c, const auto&) { return zuvdb::list_indexes(c, table); },
      [](const auto& v) { return json_of(v); });
}

DbResult db_foreign_keys(const ConnectionRegistry& registry, const std::string& key) {
  return with_connection(
      registry, key, [](const auto& c, const auto&) { return zuvdb::list_foreign_keys(c); },
      [](const auto& v) { return json_of(v); });
}

DbResult db_table_ddl(const ConnectionRegistry& registry, const std::string& key,
                      const std::string& table) {
  return with_connection(
      registry, key, [&](const auto& c, const auto&) { return zuvdb::table_definition(c, table); },
      json_text);
}

DbResult db_update_cell(const ConnectionRegistry& registry, const std::string& key,
                        const std::string& table, const std::string& column,
                        const std::optional<std::string>& value, const zuvdb::PairList& pk) {
  // `value` is passed on as an optional, so that NULL and an empty string stay distinct.
  return with_connection(
      registry, key,
      [&](const auto& c, const auto&) { return zuvdb::update_cell(c, table, column, value, pk); },
      json_count);
}

DbResult db_delete_row(const ConnectionRegistry& registry, const std::string& key,
                       const std::string& table, const zuvdb::PairList& pk) {
  return with_connection(
      registry, key, [&](const auto& c, const auto&) { return zuvdb::delete_row(c, table, pk); },
      json_count);
}

DbResult db_insert_row(const ConnectionRegistry& registry, const std::string& key,
                       const std::string& table, const zuvdb::PairList& values) {
  return with_connection(
      registry, key,
      [&](const auto& c, const auto&) { return zuvdb::insert_row(c, table, values); }, json_count);
}

}  // namespace pelto::commands
