#pragma once

// Open connections. A connection lives for one job: `connect`, one
// operation, drop.

#include <expected>
#include <memory>
#include <string>
#include <variant>

#include "zuvdb/clickhouse_endpoint.h"
#include "zuvdb/config.h"
#include "zuvdb/postgres_handle.h"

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

// One alternative per engine, in the order of Engine.
using EngineHandle = std::variant<MysqlHandle, SqliteHandle, PostgresHandle, ClickHouseEndpoint>;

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

// Opens a connection to `config.engine`. Blocking.
std::expected<Connection, std::string> connect(const ConnectionConfig& config);

}  // namespace pelto::zuvdb
