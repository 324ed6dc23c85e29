#pragma once

// Open connections. A connection lives for one job: `connect`, one
// operation, drop.

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "zuvdb/clickhouse_endpoint.h"
#include "zuvdb/config.h"
#include "zuvdb/postgres_handle.h"
#include "zuvdb/result.h"

struct sqlite3;

namespace pelto::zuvdb {

class MysqlSession;  // one client connection (mysql_session.h)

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

// An open SQLite database, closed when dropped (sqlite_connect.cc).
struct SqliteClose {
  void operator()(sqlite3* db) const;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;

// One open SQLite database file, closed when the handle is dropped.
class SqliteHandle {
 public:
  explicit SqliteHandle(SqliteDb db) : db_(std::move(db)) {}

  sqlite3* db() const { return db_.get(); }

 private:
  SqliteDb db_;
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
Result<Connection> connect(const ConnectionConfig& config);

}  // namespace pelto::zuvdb
