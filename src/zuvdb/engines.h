#pragma once

// The engines behind one seam. Each engine's code lives in its own files
// (mysql, sqlite, postgres with postgres_catalog, clickhouse with
// clickhouse_http) and provides, for its alternative H of EngineHandle, the
// same set of overloads:
//
//   run_statement(const H&, sql, max_rows, read_only, start) -> QueryResult
//   list_tables(const H&)                                    -> names
//   list_foreign_keys(const H&)                              -> ForeignKey list
//   list_columns(const H&, table)                            -> ColumnInfo list
//   list_indexes(const H&, table)                            -> IndexInfo list
//   table_definition(const H&, table)                        -> text
//   dialect_of(const H&)                                     -> SqlDialect of the session
//   write_by_key(const H&, count_sql, write_sql)             -> rows changed
//
// Callers reach them in one way: on_engine(connection, f) calls f with the
// connection's handle, and f calls the overload. An engine that lacks one
// fails to compile there.

#include <variant>

#include "zuvdb/clickhouse.h"
#include "zuvdb/connection.h"
#include "zuvdb/mysql.h"
#include "zuvdb/postgres.h"
#include "zuvdb/sqlite.h"

namespace pelto::zuvdb {

template <class F>
decltype(auto) on_engine(const Connection& connection, F&& f) {
  return std::visit(std::forward<F>(f), connection.handle());
}

}  // namespace pelto::zuvdb
