#pragma once

// The test MariaDB server that scripts/servers/mariadb starts: its settings
// come from PELTO_TEST_MYSQL_* variables. Each test works in a database of
// its own, named after the test, so tests can run side by side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "server_test.h"
#include "zuvdb/config.h"

namespace pelto::testing_support {

struct MysqlServer {
  std::string host;
  std::uint16_t port = 0;
  std::string user;
  std::string password;
  std::string socket;

  static std::optional<MysqlServer> from_environment() {
    const char* port = std::getenv("PELTO_TEST_MYSQL_PORT");
    const char* user = std::getenv("PELTO_TEST_MYSQL_USER");
    const char* password = std::getenv("PELTO_TEST_MYSQL_PASSWORD");
    if (port == nullptr || user == nullptr || password == nullptr) return std::nullopt;
    const char* host = std::getenv("PELTO_TEST_MYSQL_HOST");
    const char* socket = std::getenv("PELTO_TEST_MYSQL_SOCKET");
    return MysqlServer{host != nullptr ? host : "127.0.0.1",
                       static_cast<std::uint16_t>(std::stoi(port)), user, password,
                       socket != nullptr ? socket : ""};
  }

  zuvdb::ConnectionConfig config(const std::string& database = "") const {
    return server_config(zuvdb::Engine::Mysql, host, port, user, password, database);
  }

  static constexpr const char* kVariables = "PELTO_TEST_MYSQL_*";
  static constexpr bool kLowerCaseNames = false;
  zuvdb::ConnectionConfig admin_config() const { return config(); }
  static std::string create_database(const std::string& name) {
    return "CREATE DATABASE `" + name + "` CHARACTER SET utf8mb4";
  }
  static std::string drop_database(const std::string& name) {
    return "DROP DATABASE IF EXISTS `" + name + "`";
  }
};

using MysqlTest = ServerDatabaseTest<MysqlServer>;

}  // namespace pelto::testing_support
