#include "zuvdb/connection.h"

#include "zuvdb/errors.h"
#include "zuvdb/mysql.h"
#include "zuvdb/sqlite.h"

namespace pelto::zuvdb {

std::expected<Connection, std::string> connect(const ConnectionConfig& config) {
  const ConnectionConfig c = config;  // private copy
  const std::string& e = c.engine;
  if (e == "mysql") {
    auto handle = mysql_connect(c);
    if (!handle) return std::unexpected(handle.error());
    return Connection(std::move(*handle));
  }
  if (e == "sqlite") {
    auto handle = sqlite_connect(c.file);
    if (!handle) return std::unexpected(handle.error());
    return Connection(std::move(*handle));
  }
  if (e == "pgsql" || e == "postgres" || e == "postgresql") {
    return std::unexpected(errors::engine_not_available("PostgreSQL"));
  }
  if (e == "clickhouse" || e == "ch") {
    return std::unexpected(errors::engine_not_available("ClickHouse"));
  }
  return std::unexpected(errors::unsupported_engine(e));
}

}  // namespace pelto::zuvdb
