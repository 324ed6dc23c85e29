/*
 * Dispatches on the configured engine to that engine's own connect function and wraps the handle
 * it yields in a Connection, so callers get one type whichever engine answered.
 */
#include "zuvdb/connection.h"

#include "zuvdb/clickhouse.h"
#include "zuvdb/mysql.h"
#include "zuvdb/postgres.h"
#include "zuvdb/sqlite.h"
#include "zuvdb/texts.h"

namespace pelto::zuvdb {

namespace {

// The handle's type picks the alternative of EngineHandle; a failed open passes its error on
// unchanged.
template <class Handle>
Result<Connection> opened(Result<Handle> handle) {
  if (!handle) return fail(std::move(handle.error()));
  return Connection(std::move(*handle));
}

}  // namespace

Result<Connection> connect(const ConnectionConfig& config) {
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
  return fail(texts::unsupported_engine(engine_name(c.engine)));
}

}  // namespace pelto::zuvdb
