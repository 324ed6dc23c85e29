#pragma once

// The MySQL/MariaDB engine: one client connection per job.

#include <chrono>
#include <cstdint>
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

// The MySQL branch of `connect`. The first connection always goes over TCP to
// `host`:`port`; for a loopback host it then moves to the server's own Unix
// socket when the server names one and that connection succeeds.
Result<MysqlHandle> mysql_connect(const ConnectionConfig& config);

// True when the connection was moved to the server's Unix socket.
bool mysql_uses_socket(const MysqlHandle& handle);

// True unless the session's sql_mode holds NO_BACKSLASH_ESCAPES, as the
// server reported it in its latest reply.
bool mysql_backslash_escapes(const MysqlHandle& handle);

// The engine's operations (EngineOperations, engine_seam.h).
Result<QueryResult> run_statement(const MysqlHandle& handle, std::string_view sql,
                                  std::uint64_t max_rows, bool read_only,
                                  std::chrono::steady_clock::time_point start);
Result<std::vector<std::string>> list_tables(const MysqlHandle& handle);
Result<std::vector<ForeignKey>> list_foreign_keys(const MysqlHandle& handle);
Result<std::vector<ColumnInfo>> list_columns(const MysqlHandle& handle, std::string_view table);
Result<std::vector<IndexInfo>> list_indexes(const MysqlHandle& handle, std::string_view table);
Result<std::string> table_definition(const MysqlHandle& handle, std::string_view table);
// Literals follow the session's sql_mode.
SqlDialect dialect_of(const MysqlHandle& handle);
// A transaction whose key count locks the rows it matches (InnoDB).
Result<KeyWriteSession> key_write_session(const MysqlHandle& handle);
// From information_schema: floating-point keys are read around the number
// shown, binary ones as bytes; a column not found is not known.
std::vector<KeyKind> key_kinds(const MysqlHandle& handle, std::string_view table,
                               const PairList& pk);

// "127.0.0.0/8", "::1" or "localhost".
bool is_loopback_host(std::string_view host);

}  // namespace pelto::zuvdb
