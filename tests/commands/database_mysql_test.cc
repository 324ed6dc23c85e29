/*
 * Runs the database commands on a live server of the MySQL family, reached through `.env` files
 * written for it. Each test adds its sites and registers them with db_connections, builds its
 * tables with `run`, and then works through the commands by site key. The later tests cover what
 * the server makes hard: keys that fit several rows, and row locks held by another session.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "commands/database_commands.h"
#include "zuvdb/mysql_support.h"
#include "zuvdb/query.h"
#include "zuvdb/test_support.h"

namespace pelto::commands {
namespace {

using testing_support::MysqlTest;
using testing_support::TempDir;

class DatabaseCommandsMysql : public MysqlTest {
 protected:
  // A site whose `.env` names the test server the way a project would.
  void add_site(const std::string& name, const std::string& host) {
    const auto path = dir_.path() / name;
    std::filesystem::create_directories(path);
    // The password is quoted so that the parser keeps spaces at its ends. The stream closes with
    // this statement, so the file is complete before db_connections reads it.
    std::ofstream(path / ".env") << "APP_NAME=x\nDB_CONNECTION=mariadb\nDB_HOST=" << host
                                 << "\nDB_PORT=" << server_.port << "\nDB_DATABASE=" << database_
                                 << "\nDB_USERNAME=" << server_.user << "\nDB_PASSWORD=\""
                                 << server_.password << "\"\n";
    sites_.push_back({name, path.string()});
  }
  nlohmann::json query(const std::string& key, const std::string& sql) {
    auto r = db_query(registry_, key, sql);
    if (!r) throw std::runtime_error(r.error());
    return nlohmann::json::parse(*r);
  }

  TempDir dir_;
  // add_site only collects here; a command finds a site once the list has gone through
  // db_connections.
  std::vector<SiteEntry> sites_;
  ConnectionRegistry registry_;
};

TEST_F(DatabaseCommandsMysql, EnvWithLocalhostAndItsPortReachesThatServer) {
  // MySQL client libraries tend to take `localhost` as the local socket and ignore the port, which
  // may reach another server. On the default port 3306 a lost DB_PORT would go unnoticed.
  ASSERT_NE(server_.port, 3306);
  add_site("shop", "localhost");
  add_site("api", "127.0.0.1");
  const auto infos = nlohmann::json::parse(db_connections(registry_, sites_));
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0]["engine"], "mysql");
  EXPECT_EQ(infos[0]["environment"], "Local");
  for (const std::string key : {"shop", "api"}) {
    // Asks the server itself which port and database it is using, rather than relying on the
    // config.
    const auto r = query(key, "SELECT @@port, DATABASE()");
    EXPECT_EQ(r["rows"], nlohmann::json::parse("[[\"" + std::to_string(server_.port) + "\",\"" +
                                               database_ + "\"]]"))
        << key;
  }
}

TEST_F(DatabaseCommandsMysql, QueryCapAndRowWrites) {
  add_site("shop", "127.0.0.1");
  db_connections(registry_, sites_);
  run("CREATE TABLE n(i INT PRIMARY KEY)");
  // The table seq_1_to_501 comes from MariaDB's Sequence engine and yields 501 rows, one over the
  // limit.
  run("INSERT INTO n SELECT seq FROM seq_1_to_501");
  run("CREATE TABLE m(a INT, b VARCHAR(5), v TEXT, PRIMARY KEY(a, b))");
  for (const auto& [rows, truncated] : {std::pair{500, false}, std::pair{501, true}}) {
    const auto r = query("shop", "SELECT i FROM n WHERE i <= " + std::to_string(rows));
    EXPECT_EQ(r["rows"].size(), 500u);
    EXPECT_EQ(r["truncated"], truncated);
  }
  EXPECT_EQ(db_insert_row(registry_, "shop", "m", {{"a", "1"}, {"b", "x"}, {"v", "it's"}}), "1");
  // The value is three characters: a, backslash, b. MySQL by default reads a backslash in a string
  // literal as an escape, so without quoting `\b` would be stored as a backspace.
  EXPECT_EQ(db_update_cell(registry_, "shop", "m", "v", "a\\b", {{"a", "1"}, {"b", "x"}}), "1");
  EXPECT_EQ(query("shop", "SELECT v FROM m")["rows"], nlohmann::json::parse(R"([["a\\b"]])"));
  EXPECT_EQ(db_delete_row(registry_, "shop", "m", {{"a", "1"}, {"b", "x"}}), "1");
  EXPECT_EQ(db_tables(registry_, "shop"), R"(["m","n"])");
  EXPECT_EQ(db_foreign_keys(registry_, "shop"), "[]");
  EXPECT_EQ(db_indexes(registry_, "shop", "m"),
            R"([{"name":"PRIMARY","unique":true,"columns":["a","b"]}])");
  EXPECT_EQ(db_update_cell(registry_, "shop", "m", "v", "x", {}).error(),
            "Table has no primary key \u2014 cannot edit safely");
}

// Keys that match, or read as, more than one row are refused with the
// page's texts, and nothing changes.
TEST_F(DatabaseCommandsMysql, KeysOfSeveralRowsAreRefused) {
  add_site("shop", "127.0.0.1");
  db_connections(registry_, sites_);
  run("CREATE TABLE f(k FLOAT PRIMARY KEY, v TEXT)");
  // In single precision 1.0000001 is stored as the next number above 1, so the two keys differ,
  // yet both are shown as "1".
  run("INSERT INTO f VALUES (1.0, 'a'), (1.0000001, 'b')");
  run("CREATE TABLE p(a INT, b INT, v TEXT, PRIMARY KEY (a, b))");
  run("INSERT INTO p VALUES (1, 1, 'a'), (1, 2, 'b')");
  const std::string shown = "The key as shown reads the same in 2 rows \u2014 nothing was changed";
  const std::string matched = "Key matches 2 rows \u2014 nothing was changed";
  EXPECT_EQ(db_update_cell(registry_, "shop", "f", "v", "x", {{"k", "1"}}).error(), shown);
  EXPECT_EQ(db_delete_row(registry_, "shop", "f", {{"k", "1"}}).error(), shown);
  // Half of the composite key is given: a = 1 fits both rows. The value is exact here, so the
  // count comes from the match and not from how the key is shown.
  EXPECT_EQ(db_update_cell(registry_, "shop", "p", "v", "x", {{"a", "1"}}).error(), matched);
  EXPECT_EQ(db_delete_row(registry_, "shop", "p", {{"a", "1"}}).error(), matched);
  const auto both = nlohmann::json::parse(R"([["a"],["b"]])");
  EXPECT_EQ(query("shop", "SELECT v FROM f ORDER BY v")["rows"], both);
  EXPECT_EQ(query("shop", "SELECT v FROM p ORDER BY v")["rows"], both);
}

// While another session holds one row, an edit and a delete of other rows
// go through at once, and that session, writing further rows meanwhile, is
// never kept waiting. Lock waits are cut to a second, so that an edit that
// waited would fail at once.
TEST_F(DatabaseCommandsMysql, AHeldRowKeepsNoOtherEditWaiting) {
  add_site("shop", "127.0.0.1");
  db_connections(registry_, sites_);
  run("CREATE TABLE t(id INT PRIMARY KEY, v TEXT) ENGINE = InnoDB");
  // An edit that scanned the table instead of going by the key would stop at the held row 500, and
  // would itself lock rows the other session writes next.
  run("INSERT INTO t SELECT seq, 'x' FROM seq_1_to_1000");
  const std::string wait =
      run("SELECT @@GLOBAL.innodb_lock_wait_timeout").rows.at(0).at(0).value_or("50");
  // A new global value applies to sessions opened after it, so it is set before the edit starts.
  admin("SET GLOBAL innodb_lock_wait_timeout = 1");
  // Restores the setting even when an ASSERT returns early; it is server-wide and would otherwise
  // reach other tests.
  struct Restore {
    std::function<void()> f;
    ~Restore() { f(); }
  } restore{[&] { admin("SET GLOBAL innodb_lock_wait_timeout = " + wait); }};

  // BEGIN without a COMMIT keeps row 500 locked until the end of the test.
  const zuvdb::Connection holder = open();
  for (const std::string sql : {"SET SESSION innodb_lock_wait_timeout = 1", "BEGIN",
                                "UPDATE t SET v = 'held' WHERE id = 500"}) {
    ASSERT_TRUE(zuvdb::run_query(holder, sql, 0)) << sql;
  }
  // Needs the async policy: a deferred call would only run at get(), after the writes it is meant
  // to overlap.
  auto edit = std::async(std::launch::async, [&] {
    return db_update_cell(registry_, "shop", "t", "v", "edited", {{"id", "2"}});
  });
  // The neighbours of the edited row 2, and two rows at the far end beyond the held one.
  for (const int id : {1, 3, 999, 1000}) {
    auto written =
        zuvdb::run_query(holder, "UPDATE t SET v = 'h' WHERE id = " + std::to_string(id), 0);
    EXPECT_TRUE(written) << id << ": " << written.error();
  }
  // Both results are taken before the COMMIT, so they prove that neither command waited for the
  // held row to be released.
  EXPECT_EQ(edit.get(), "1");
  EXPECT_EQ(db_delete_row(registry_, "shop", "t", {{"id", "4"}}), "1");
  ASSERT_TRUE(zuvdb::run_query(holder, "COMMIT", 0));
  // Row 4 was never changed from 'x', so the second condition is what would show it if the delete
  // had failed.
  EXPECT_EQ(query("shop", "SELECT id, v FROM t WHERE v <> 'x' OR id = 4 ORDER BY id")["rows"],
            nlohmann::json::parse(R"([["1","h"],["2","edited"],["3","h"],["500","held"],)"
                                  R"(["999","h"],["1000","h"]])"));
}

}  // namespace
}  // namespace pelto::commands
