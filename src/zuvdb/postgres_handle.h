#pragma once

// The PostgreSQL variant of an open connection: one authenticated server
// connection behind a lock. The lock is held for one exchange at a time.

#include <memory>

namespace pelto::zuvdb {

class PostgresClient;  // the server connection and its lock (postgres_client.h)

class PostgresHandle {
 public:
  explicit PostgresHandle(std::unique_ptr<PostgresClient> client);
  PostgresHandle(PostgresHandle&&) noexcept;
  PostgresHandle& operator=(PostgresHandle&&) noexcept;
  ~PostgresHandle();  // ends the server connection

  PostgresClient& client() const { return *client_; }

 private:
  std::unique_ptr<PostgresClient> client_;
};

}  // namespace pelto::zuvdb
