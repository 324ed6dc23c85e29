#pragma once

// A fresh database on one of the test servers that scripts/with-test-servers
// starts, for the running test, dropped afterwards. The database is named
// after the test, so tests can run side by side.
//
// `Server` describes one server: `from_environment()`, `config(database)`,
// `admin_config()` (where databases are created and dropped), and
// `create_database(name)`, `drop_database(name)`, `kVariables` (the
// environment it is read from, for the message when it is absent) and
// `kLowerCaseNames` (folds the test's name).

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

#include "zuvdb/config.h"
#include "zuvdb/connection.h"
#include "zuvdb/query.h"

namespace pelto::testing_support {

// The settings of a connection named "test" to one of the test servers.
inline zuvdb::ConnectionConfig server_config(zuvdb::Engine engine, std::string host,
                                             std::uint16_t port, std::string user,
                                             std::string password, std::string database) {
  zuvdb::ConnectionConfig c;
  c.engine = engine;
  c.host = std::move(host);
  c.port = port;
  c.user = std::move(user);
  c.password = std::move(password);
  c.database = std::move(database);
  c.name = "test";
  return c;
}

template <class Server>
class ServerDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = Server::from_environment();
    if (!server) {
      GTEST_SKIP() << Server::kVariables << " not set (run under scripts/with-test-servers)";
    }
    server_ = *server;
    database_ = database_name();
    admin(Server::drop_database(database_));
    admin(Server::create_database(database_));
  }
  void TearDown() override {
    if (!database_.empty()) admin(Server::drop_database(database_));
  }

  // Runs a statement where databases are made; fails the test on error.
  void admin(const std::string& sql) {
    auto c = zuvdb::connect(server_.admin_config());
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

  Server server_;
  std::string database_;

 private:
  // At most 64 characters: a readable prefix and a hash of the whole name.
  static std::string database_name() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string full = std::string(info->test_suite_name()) + "_" + info->name();
    std::string name = "t_";
    for (char c : full.substr(0, 40)) {
      const auto byte = static_cast<unsigned char>(c);
      if (!std::isalnum(byte)) {
        name += '_';
      } else {
        name += Server::kLowerCaseNames ? static_cast<char>(std::tolower(byte)) : c;
      }
    }
    return name + "_" + std::to_string(std::hash<std::string>{}(full) % 1000000007u);
  }
};

}  // namespace pelto::testing_support
