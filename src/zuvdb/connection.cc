#include "zuvdb/connection.h"

#include "zuvdb/clickhouse.h"
#include "zuvdb/mysql.h"
#include "zuvdb/postgres.h"
#include "zuvdb/sqlite.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

namespace {

template <class Handle>
std::expected<Connection, std::string> opened(std::expected<Handle, std::string> handle) {
  if (!handle) return std::unexpected(std::move(handle.error()));
  return Connection(std::move(*handle));
}

}  // namespace

std::expected<Connection, std::string> connect(const ConnectionConfig& config) {
  const ConnectionConfig c = config;  // private copy
  switch (c.engine) {
    case Engine::Mysql:
      return opened(mysql_connect(c));
    case Engine::Sqlite:
      return opened(sqlite_connect(c.file));
    case Engine::Postgres:
      return opened(postgres_connect(c));
    case Engine::ClickHouse:
      return opened(clickhouse_connect(c));
  }
  return std::unexpected(errors::unsupported_engine(engine_name(c.engine)));
}

}  // namespace pelto::zuvdb
