#pragma once

// The PostgreSQL engine: one server connection per job through libpq, the
// simple-query exchange, every value as text or NULL.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/catalog.h"
#include "zuvdb/config.h"
#include "zuvdb/connection.h"
#include "zuvdb/key_counts.h"
#include "zuvdb/query.h"
#include "zuvdb/quote.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

// The PostgreSQL branch of `connect`. Every libpq setting is given
// explicitly, and libpq's variables are taken out of the environment first,
// so neither PG* variables nor service or password files change where or
// how it connects or how values are rendered; no TLS, client encoding UTF8.
Result<PostgresHandle> postgres_connect(const ConnectionConfig& config);

struct PgQueryOutput {
  std::optional<std::uint64_t> rows_affected;  // of the last completed statement
  std::vector<std::string> columns;            // of the first row that has columns
  std::vector<Row> rows;                       // at most the cap
  bool truncated = false;                      // a row was dropped by the cap
};

// The handle's lock, held for as long as this lives.
class PgLock {
 public:
  explicit PgLock(const PostgresHandle& handle);
  PostgresClient& client() const { return client_; }

 private:
  PostgresClient& client_;
  std::unique_lock<std::mutex> guard_;
};

// Sends `sql` as one simple query and reads the whole reply; keeps at most
// `max_rows` rows. Rows arrive one at a time, so only kept rows are held.
Result<PgQueryOutput> pg_query(const PgLock& lock, std::string_view sql, std::uint64_t max_rows);

// The engine's operations (EngineOperations, engine_seam.h); each takes the
// handle's lock itself.
Result<QueryResult> run_statement(const PostgresHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start);
Result<std::vector<std::string>> list_tables(const PostgresHandle& handle);
Result<std::vector<ForeignKey>> list_foreign_keys(const PostgresHandle& handle);
Result<std::vector<ColumnInfo>> list_columns(const PostgresHandle& handle, std::string_view table);
Result<std::vector<IndexInfo>> list_indexes(const PostgresHandle& handle, std::string_view table);
// A CREATE TABLE text rebuilt from the column list.
Result<std::string> table_definition(const PostgresHandle& handle, std::string_view table);
SqlDialect dialect_of(const PostgresHandle& handle);
Result<KeyWriteSession> key_write_session(const PostgresHandle& handle);
// Every key is Exact: the session shows floats in full, and every other
// type's text stands for one value its comparison finds.
std::vector<KeyKind> key_kinds(const PostgresHandle& handle, std::string_view table,
                               const PairList& pk);

}  // namespace pelto::zuvdb
