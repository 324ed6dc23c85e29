#pragma once

// Every engine behind the seam (engine_seam.h). Callers reach an engine in
// one way: on_engine(connection, f) calls f with the connection's handle, and
// f calls the engine's overload.

#include <variant>

#include "zuvdb/clickhouse.h"
#include "zuvdb/connection.h"
#include "zuvdb/engine_seam.h"
#include "zuvdb/mysql.h"
#include "zuvdb/postgres.h"
#include "zuvdb/sqlite.h"

namespace pelto::zuvdb {

static_assert(EngineOperations<MysqlHandle>);
static_assert(EngineOperations<SqliteHandle>);
static_assert(EngineOperations<PostgresHandle>);
static_assert(EngineOperations<ClickHouseEndpoint>);
static_assert(std::variant_size_v<EngineHandle> == 4, "a new engine needs its check above");

template <class F>
decltype(auto) on_engine(const Connection& connection, F&& f) {
  return std::visit(std::forward<F>(f), connection.handle());
}

}  // namespace pelto::zuvdb
