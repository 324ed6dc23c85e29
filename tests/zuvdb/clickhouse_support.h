#pragma once

// The test ClickHouse server that scripts/servers/clickhouse starts (its
// settings come from PELTO_TEST_CH_* variables; each test works in a database
// of its own), and the scripted endpoint tests/zuvdb/fake_clickhouse.py for
// reply shapes the real server does not give on demand.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "server_test.h"
#include "zuvdb/config.h"

namespace pelto::testing_support {

struct ClickHouseServer {
  std::uint16_t port = 0;
  std::string user;
  std::string password;

  static std::optional<ClickHouseServer> from_environment() {
    const char* port = std::getenv("PELTO_TEST_CH_PORT");
    const char* user = std::getenv("PELTO_TEST_CH_USER");
    const char* password = std::getenv("PELTO_TEST_CH_PASSWORD");
    if (port == nullptr || user == nullptr || password == nullptr) return std::nullopt;
    return ClickHouseServer{static_cast<std::uint16_t>(std::stoi(port)), user, password};
  }

  zuvdb::ConnectionConfig config(const std::string& database = "") const {
    return server_config(zuvdb::Engine::ClickHouse, "127.0.0.1", port, user, password, database);
  }

  static constexpr const char* kVariables = "PELTO_TEST_CH_*";
  static constexpr bool kLowerCaseNames = false;
  zuvdb::ConnectionConfig admin_config() const { return config(); }
  static std::string create_database(const std::string& name) { return "CREATE DATABASE " + name; }
  static std::string drop_database(const std::string& name) {
    return "DROP DATABASE IF EXISTS " + name;
  }
};

using ClickHouseTest = ServerDatabaseTest<ClickHouseServer>;

// Runs fake_clickhouse.py for the life of the object.
class FakeClickHouse {
 public:
  FakeClickHouse() {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], 0);
      dup2(from_child[1], 1);
      close(to_child[1]);
      close(from_child[0]);
      const std::string script = std::string(PELTO_SOURCE_DIR) + "/tests/zuvdb/fake_clickhouse.py";
      execlp("python3", "python3", script.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    stdin_ = to_child[1];
    std::string line;
    char c = 0;
    while (read(from_child[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(from_child[0]);
    if (line.empty()) throw std::runtime_error("the fake endpoint did not start");
    port_ = static_cast<std::uint16_t>(std::stoi(line));
  }
  ~FakeClickHouse() {
    close(stdin_);  // the script ends when its input closes
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  FakeClickHouse(const FakeClickHouse&) = delete;
  FakeClickHouse& operator=(const FakeClickHouse&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace pelto::testing_support
