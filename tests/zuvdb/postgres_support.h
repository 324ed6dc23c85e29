#pragma once

// The test PostgreSQL server that scripts/servers/postgres starts: its
// settings come from PELTO_TEST_PG_* variables. Each test works in a database
// of its own, named after the test, so tests can run side by side.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "server_test.h"
#include "zuvdb/config.h"

namespace pelto::testing_support {

struct PostgresServer {
  std::string host;
  std::uint16_t port = 0;
  std::string user;
  std::string password;
  std::string database;
  std::string socket_dir;

  static std::optional<PostgresServer> from_environment() {
    const char* port = std::getenv("PELTO_TEST_PG_PORT");
    const char* user = std::getenv("PELTO_TEST_PG_USER");
    const char* password = std::getenv("PELTO_TEST_PG_PASSWORD");
    const char* database = std::getenv("PELTO_TEST_PG_DB");
    if (port == nullptr || user == nullptr || password == nullptr || database == nullptr) {
      return std::nullopt;
    }
    const char* host = std::getenv("PELTO_TEST_PG_HOST");
    const char* socket = std::getenv("PELTO_TEST_PG_SOCKET_DIR");
    return PostgresServer{host != nullptr ? host : "127.0.0.1",
                          static_cast<std::uint16_t>(std::stoi(port)),
                          user,
                          password,
                          database,
                          socket != nullptr ? socket : ""};
  }

  zuvdb::ConnectionConfig config(const std::string& db) const {
    return server_config(zuvdb::Engine::Postgres, host, port, user, password, db);
  }

  static constexpr const char* kVariables = "PELTO_TEST_PG_*";
  static constexpr bool kLowerCaseNames = true;
  // The server's own test database, where the others are made.
  zuvdb::ConnectionConfig admin_config() const { return config(database); }
  static std::string create_database(const std::string& name) {
    return "CREATE DATABASE " + name + " ENCODING 'UTF8'";
  }
  static std::string drop_database(const std::string& name) {
    return "DROP DATABASE IF EXISTS " + name + " WITH (FORCE)";
  }
};

using PostgresTest = ServerDatabaseTest<PostgresServer>;

}  // namespace pelto::testing_support
