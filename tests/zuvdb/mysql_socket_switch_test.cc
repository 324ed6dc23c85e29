// A server whose own socket path leads to another server on this machine
// (as for a server in a container whose path exists on the host too): the
// connection must stay with the server at the given address and port.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "zuvdb/connection.h"
#include "zuvdb/mysql.h"
#include "zuvdb/query.h"
#include "zuvdb/test_support.h"

namespace pelto::zuvdb {
namespace {

using testing_support::TempDir;

const std::string kScript = std::string(PELTO_SOURCE_DIR) + "/scripts/servers/mariadb";

// A private server started by the test-server script, stopped on scope exit.
class PrivateServer {
 public:
  PrivateServer() {
    started_ =
        std::system((kScript + " start " + state_.path().string() + " >/dev/null").c_str()) == 0;
    std::ifstream env(state_.path() / "env");
    for (std::string line; std::getline(env, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) vars_[line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  ~PrivateServer() {
    const std::string cmd = kScript + " stop " + state_.path().string() + " >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(cmd.c_str());
  }
  bool started() const { return started_; }
  std::string var(const std::string& name) const {
    const auto it = vars_.find("PELTO_TEST_MYSQL_" + name);
    return it == vars_.end() ? "" : it->second;
  }
  ConnectionConfig config() const {
    ConnectionConfig c;
    c.engine = Engine::Mysql;
    c.host = "127.0.0.1";
    c.port = static_cast<std::uint16_t>(std::stoi(var("PORT")));
    c.user = var("USER");
    c.password = var("PASSWORD");
    return c;
  }

 private:
  TempDir state_;
  bool started_ = false;
  std::map<std::string, std::string> vars_;
};

TEST(MysqlSocketSwitch, StaysWithTheServerAtTheGivenPort) {
  if (std::getenv("PELTO_TEST_MYSQL_PORT") == nullptr) GTEST_SKIP() << "no test servers";
  PrivateServer a;
  PrivateServer b;
  ASSERT_TRUE(a.started() && b.started());
  // Put b where a says its socket is, with a's password for the test user.
  const std::filesystem::path a_socket = a.var("SOCKET");
  std::filesystem::rename(a_socket, a_socket.string() + ".moved");
  std::filesystem::create_symlink(b.var("SOCKET"), a_socket);
  const std::string sql = "ALTER USER 'pelto'@'localhost' IDENTIFIED BY '" + a.var("PASSWORD") +
                          "'; ALTER USER 'pelto'@'127.0.0.1' IDENTIFIED BY '" + a.var("PASSWORD") +
                          "'";
  ASSERT_EQ(std::system(
                ("mariadb --no-defaults -uroot --socket=" + b.var("SOCKET") + " -e \"" + sql + "\"")
                    .c_str()),
            0);

  auto connection = connect(a.config());
  ASSERT_TRUE(connection) << connection.error();
  EXPECT_FALSE(mysql_uses_socket(std::get<MysqlHandle>(connection->handle())));
  auto r = run_query(*connection, "SELECT @@port", 1);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->rows, (std::vector<Row>{{a.var("PORT")}}));

  // b itself (now with a's password) still moves to its own socket.
  ConnectionConfig to_b = b.config();
  to_b.password = a.var("PASSWORD");
  auto direct = connect(to_b);
  ASSERT_TRUE(direct) << direct.error();
  EXPECT_TRUE(mysql_uses_socket(std::get<MysqlHandle>(direct->handle())));
}

}  // namespace
}  // namespace pelto::zuvdb
