#pragma once

// The settings of one database connection.

#include <cstdint>
#include <string>

#include "zuvdb/engine.h"

namespace pelto::zuvdb {

// A plain value, freely copied; `connect` never changes it. All texts are UTF-8.
struct ConnectionConfig {
  Engine engine = Engine::Mysql;
  std::string host;  // server engines; may be empty
  std::uint16_t port = 0;
  std::string database;  // empty: none
  std::string user;
  std::string password;  // never written to any output
  std::string file;      // SQLite database file
  std::string name;      // the site's folder name; read only by the classification

  bool operator==(const ConnectionConfig&) const = default;
};

}  // namespace pelto::zuvdb
