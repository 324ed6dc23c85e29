#pragma once

// The test PostgreSQL server that scripts/servers/postgres starts: its
// settings come from PELTO_TEST_PG_* variables. Each test works in a database
// of its own, named after the test, so tests can run side by side.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "zuvdb/config.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"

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
    zuvdb::ConnectionConfig c;
    c.engine = "postgres";
    c.host = host;
    c.port = port;
    c.user = user;
    c.password = password;
    c.database = db;
    c.name = "test";
    return c;
  }
};

// A fresh database for the running test, dropped afterwards.
class PostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = PostgresServer::from_environment();
    if (!server) GTEST_SKIP() << "PELTO_TEST_PG_* not set (run under scripts/with-test-servers)";
    server_ = *server;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string full = std::string(info->test_suite_name()) + "_" + info->name();
    database_ = "t_";
    for (char c : full.substr(0, 40)) {
      database_ += std::isalnum(static_cast<unsigned char>(c))
                       ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                       : '_';
    }
    database_ += "_" + std::to_string(std::hash<std::string>{}(full) % 1000000007u);
    admin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    admin("CREATE DATABASE " + database_ + " ENCODING 'UTF8'");
  }
  void TearDown() override {
    if (!database_.empty()) admin("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
  }

  // Runs a statement in the server's own test database; fails the test on error.
  void admin(const std::string& sql) {
    auto c = zuvdb::connect(server_.config(server_.database));
    ASSERT_TRUE(c) << c.error();
    auto r = zuvdb::run_query(*c, sql, 0);
    ASSERT_TRUE(r) << r.error() << "\n" << sql;
  }

  zuvdb::Connection open() {
    auto c = zuvdb::connect(config());
    if (!c) throw std::runtime_error(c.error());
    return std::move(*c);
  }

  // Runs `sql` in the test's database; fails the test on error.
  zuvdb::QueryResult run(const std::string& sql, std::uint64_t cap = 100000) {
    auto c = open();
    auto r = zuvdb::run_query(c, sql, cap);
    if (!r) ADD_FAILURE() << r.error() << "\n" << sql;
    return r.value_or(zuvdb::QueryResult{});
  }

  zuvdb::ConnectionConfig config() const { return server_.config(database_); }

  PostgresServer server_;
  std::string database_;
};

}  // namespace pelto::testing_support
