#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "commands/database_commands.h"
#include "zuvdb/mysql_support.h"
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
  std::vector<SiteEntry> sites_;
  ConnectionRegistry registry_;
};

TEST_F(DatabaseCommandsMysql, EnvWithLocalhostAndItsPortReachesThatServer) {
  ASSERT_NE(server_.port, 3306);
  add_site("shop", "localhost");
  add_site("api", "127.0.0.1");
  const auto infos = nlohmann::json::parse(db_connections(registry_, sites_));
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0]["engine"], "mysql");
  EXPECT_EQ(infos[0]["environment"], "Local");
  for (const std::string key : {"shop", "api"}) {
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
  run("INSERT INTO n SELECT seq FROM seq_1_to_501");
  run("CREATE TABLE m(a INT, b VARCHAR(5), v TEXT, PRIMARY KEY(a, b))");
  for (const auto& [rows, truncated] : {std::pair{500, false}, std::pair{501, true}}) {
    const auto r = query("shop", "SELECT i FROM n WHERE i <= " + std::to_string(rows));
    EXPECT_EQ(r["rows"].size(), 500u);
    EXPECT_EQ(r["truncated"], truncated);
  }
  EXPECT_EQ(db_insert_row(registry_, "shop", "m", {{"a", "1"}, {"b", "x"}, {"v", "it's"}}), "1");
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

}  // namespace
}  // namespace pelto::commands
