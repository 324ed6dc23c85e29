#pragma once

// What the MySQL engine's own files share (connecting, running statements,
// the catalogue): the client library as loaded, the client connection behind
// a handle, and whole results read as raw values. Not for callers of the
// engine.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zuvdb/mariadb_api.h"
#include "zuvdb/result.h"

namespace pelto::zuvdb {

// Everything but opening a client runs on a client that was opened.
inline const MariadbApi& mariadb() {
  return client_library::loaded<MariadbApi>();
}

struct MysqlClose {
  void operator()(MYSQL* mysql) const { mariadb().mysql_close(mysql); }
};
using MysqlPtr = std::unique_ptr<MYSQL, MysqlClose>;

class MysqlSession {
 public:
  MysqlSession(MysqlPtr mysql, bool over_socket)
      : mysql_(std::move(mysql)), over_socket_(over_socket) {}

  MYSQL* get() const { return mysql_.get(); }
  bool over_socket() const { return over_socket_; }

 private:
  MysqlPtr mysql_;
  bool over_socket_;
};

struct ResultFree {
  void operator()(MYSQL_RES* res) const { mariadb().mysql_free_result(res); }
};
using MysqlResultPtr = std::unique_ptr<MYSQL_RES, ResultFree>;

// A raw value: the bytes the server sent, or none for NULL.
using RawValue = std::optional<std::string>;

struct RawResult {
  std::vector<std::string> columns;
  std::vector<std::vector<RawValue>> rows;
};

// The text for the client's last failure: the server's own words for an
// error it reported, else the client library's.
std::string error_text(MYSQL* mysql);

// Runs `sql` and reads its whole first result; further results are read and
// dropped.
Result<RawResult> fetch_all(MYSQL* m, std::string_view sql);

// A value read as text: present and valid UTF-8.
std::optional<std::string> as_text(const RawValue& value);

}  // namespace pelto::zuvdb
