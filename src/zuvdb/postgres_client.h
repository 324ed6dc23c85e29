#pragma once

// What the PostgreSQL engine's own files share (connecting, running
// statements): libpq as loaded, and the server connection behind a handle.
// Not for callers of the engine.

#include <memory>
#include <mutex>
#include <string_view>

#include "zuvdb/libpq_api.h"

namespace pelto::zuvdb {

// Everything but postgres_connect runs on a connection that was opened.
inline const LibpqApi& libpq() {
  return client_library::loaded<LibpqApi>();
}

struct ConnFinish {
  void operator()(PGconn* conn) const { libpq().PQfinish(conn); }
};
using PgConnPtr = std::unique_ptr<PGconn, ConnFinish>;

class PostgresClient {
 public:
  explicit PostgresClient(PgConnPtr conn) : conn_(std::move(conn)) {}

  PGconn* conn() const { return conn_.get(); }
  std::mutex& mutex() { return mutex_; }

 private:
  PgConnPtr conn_;
  std::mutex mutex_;
};

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline bool holds_nul(std::string_view text) {
  return text.find('\0') != std::string_view::npos;
}

}  // namespace pelto::zuvdb
