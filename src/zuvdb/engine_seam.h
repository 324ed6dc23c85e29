#pragma once

// The engines behind one seam: what every engine provides for its
// alternative H of EngineHandle, each as an overload taking `const H&`. Each
// engine's code lives in its own files, split alike: <engine>_connect.cc
// opens the connection, <engine>.cc runs statements, <engine>_catalog.cc
// lists the catalogue (ClickHouse connects in clickhouse.cc, over
// clickhouse_http). engines.h checks every alternative against this, so an
// engine that misses one, or gives one another shape, fails to build.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/key_counts.h"
#include "zuvdb/query.h"
#include "zuvdb/quote.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

template <class H>
concept EngineOperations = requires(const H& handle, std::string_view text, std::uint64_t max_rows,
                                    bool read_only, std::chrono::steady_clock::time_point start,
                                    const PairList& pairs) {
  // One SQL text: a read keeps at most `max_rows` rows; a write reports the
  // affected-row count. `read_only` is is_read_only(text).
  { run_statement(handle, text, max_rows, read_only, start) } -> std::same_as<Result<QueryResult>>;
  { list_tables(handle) } -> std::same_as<Result<std::vector<std::string>>>;
  { list_foreign_keys(handle) } -> std::same_as<Result<std::vector<ForeignKey>>>;
  { list_columns(handle, text) } -> std::same_as<Result<std::vector<ColumnInfo>>>;
  { list_indexes(handle, text) } -> std::same_as<Result<std::vector<IndexInfo>>>;
  { table_definition(handle, text) } -> std::same_as<Result<std::string>>;
  // The dialect of the session as it stands.
  { dialect_of(handle) } -> std::same_as<SqlDialect>;
  // How a write by key runs on the engine (session_write.h), and what the
  // columns of the key `pairs` of table `text` can hold (key_counts.h).
  { key_write_session(handle) } -> std::same_as<Result<KeyWriteSession>>;
  { key_kinds(handle, text, pairs) } -> std::same_as<std::vector<KeyKind>>;
};

}  // namespace pelto::zuvdb
