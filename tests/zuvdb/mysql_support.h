#pragma once

// The test MariaDB server that scripts/servers/mariadb starts: its settings
// come from PELTO_TEST_MYSQL_* variables. Each test works in a database of
// its own, named after the test, so tests can run side by side.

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
    zuvdb::ConnectionConfig c;
    c.engine = "mysql";
    c.host = host;
    c.port = port;
    c.user = user;
    c.password = password;
    c.database = database;
    c.name = "test";
    return c;
  }
};

// A fresh database for the running test, dropped afterwards.
class MysqlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = MysqlServer::from_environment();
    if (!server) GTEST_SKIP() << "PELTO_TEST_MYSQL_* not set (run under scripts/with-test-servers)";
    server_ = *server;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names are at most 64 characters: a readable prefix and a hash.
    const std::string full = std::string(info->test_suite_name()) + "_" + info->name();
    database_ = "t_";
    for (char c : full.substr(0, 40)) {
      database_ += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    database_ += "_" + std::to_string(std::hash<std::string>{}(full) % 1000000007u);
    admin("DROP DATABASE IF EXISTS `" + database_ + "`");
    admin("CREATE DATABASE `" + database_ + "` CHARACTER SET utf8mb4");
  }
  void TearDown() override {
    if (!database_.empty()) admin("DROP DATABASE IF EXISTS `" + database_ + "`");
  }

  // Runs a statement without a default database; fails the test on error.
  void admin(const std::string& sql) {
    auto c = zuvdb::connect(server_.config());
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

  MysqlServer server_;
  std::string database_;
};

}  // namespace pelto::testing_support
