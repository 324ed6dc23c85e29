#pragma once

// Open connections. A connection lives for one job: `connect`, one
// operation, drop.

#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "zuvdb/config.h"

namespace pelto::zuvdb {

class MysqlSession;  // one client connection (mysql.cc)

// One MySQL/MariaDB client connection, closed when the handle is dropped.
class MysqlHandle {
 public:
  explicit MysqlHandle(std::unique_ptr<MysqlSession> session);
  MysqlHandle(MysqlHandle&&) noexcept;
  MysqlHandle& operator=(MysqlHandle&&) noexcept;
  ~MysqlHandle();

  MysqlSession& session() const { return *session_; }

 private:
  std::unique_ptr<MysqlSession> session_;
};

// SQLite keeps nothing open between operations: each one opens the file.
struct SqliteHandle {
  std::string file;
};

// One alternative per engine that this build can talk to. PostgreSQL and
// ClickHouse handles join the variant with their engines; until then
// `connect` refuses those engines with a clear error.
using EngineHandle = std::variant<MysqlHandle, SqliteHandle>;

class Connection {
 public:
  explicit Connection(EngineHandle handle) : handle_(std::move(handle)) {}
  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const EngineHandle& handle() const { return handle_; }

 private:
  EngineHandle handle_;
};

// Selects the engine by `config.engine` (exact bytes): "mysql"; "pgsql",
// "postgres", "postgresql"; "sqlite"; "clickhouse", "ch". Blocking.
std::expected<Connection, std::string> connect(const ConnectionConfig& config);

}  // namespace pelto::zuvdb
