#pragma once

// The ClickHouse variant of an open connection: where and as whom to send
// each statement. No network connection is held between statements.

#include <string>

namespace pelto::zuvdb {

struct ClickHouseEndpoint {
  std::string base_url;  // "http://{host}:{port}/"
  std::string user;      // never empty
  std::string password;  // may be empty; never written to any output
  std::string database;  // empty: the server's default for the user

  bool operator==(const ClickHouseEndpoint&) const = default;
};

}  // namespace pelto::zuvdb
