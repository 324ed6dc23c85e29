#pragma once

// The bodies of the database commands. Each runs synchronously (the command
// table runs it as one job on the blocking pool): look the connection up,
// connect, do one operation, disconnect. Success is the page's JSON text;
// failure the error text the page shows unchanged.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "commands/database_registry.h"
#include "zuvdb/quote.h"

namespace pelto::commands {

using DbResult = std::expected<std::string, std::string>;

// Rows a db_query returns at most.
inline constexpr std::uint64_t kQueryRowCap = 500;

// Rebuilds the registry from the daemon's sites; the array of ConnectionInfo.
std::string db_connections(ConnectionRegistry& registry, const std::vector<SiteEntry>& sites);

DbResult db_tables(const ConnectionRegistry& registry, const std::string& key);
DbResult db_query(const ConnectionRegistry& registry, const std::string& key,
                  const std::string& sql);
DbResult db_columns(const ConnectionRegistry& registry, const std::string& key,
                    const std::string& table);
DbResult db_indexes(const ConnectionRegistry& registry, const std::string& key,
                    const std::string& table);
DbResult db_foreign_keys(const ConnectionRegistry& registry, const std::string& key);
DbResult db_table_ddl(const ConnectionRegistry& registry, const std::string& key,
                      const std::string& table);
// `value` none: SQL NULL. `pk` and `values` as the page sends them.
DbResult db_update_cell(const ConnectionRegistry& registry, const std::string& key,
                        const std::string& table, const std::string& column,
                        const std::optional<std::string>& value, const zuvdb::PairList& pk);
DbResult db_delete_row(const ConnectionRegistry& registry, const std::string& key,
                       const std::string& table, const zuvdb::PairList& pk);
DbResult db_insert_row(const ConnectionRegistry& registry, const std::string& key,
                       const std::string& table, const zuvdb::PairList& values);

}  // namespace pelto::commands
