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

struct sqlite3;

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

// One open SQLite database file, closed when the handle is dropped.
class SqliteHandle {
 public:
  explicit SqliteHandle(sqlite3* db) : db_(db) {}

  sqlite3* db() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const;
  };
  std::unique_ptr<sqlite3, Closer> db_;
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
