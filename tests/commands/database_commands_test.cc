/*
 * Runs the database commands on sites with their own `.env` files and on real SQLite databases,
 * and compares the returned JSON or error text exactly. A registry starts out empty and refuses a
 * key it does not hold; db_connections fills it from a list of sites, so that call has to come
 * before a command can find its connection by key. The SQLite tests share a fixture that builds
 * its tables with raw SQL, changes rows through the commands and reads them back with sqlite_rows,
 * so a wrong write cannot hide behind a matching wrong read.
 */
#include "commands/database_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "zuvdb/test_support.h"

namespace pelto::commands {
namespace {

using testing_support::sqlite_exec;
using testing_support::sqlite_rows;
using testing_support::TempDir;

// Sites in a temporary folder, each with the `.env` text it is given.
class Sites {
 public:
  // Name and folder are given apart, so two sites can share a name and a name can differ from its
  // folder. Without `env` the folder gets no `.env` at all, which is not the same as an empty one.
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the entry is returned.
  SiteEntry add(const std::string& name, const std::string& folder,
                const std::optional<std::string>& env) {
    const auto path = dir_.path() / folder;
    std::filesystem::create_directories(path);
    if (env) std::ofstream(path / ".env") << *env;
    return {name, path.string()};
  }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
};

TEST(DatabaseRegistry, EveryCommandNeedsARegisteredKey) {
  ConnectionRegistry registry;
  // The quote in the key shows that errors are plain text: it comes back as it is, not escaped as
  // in JSON.
  const std::string unknown = "unknown connection sh\"op";
  const std::string key = "sh\"op";
  EXPECT_EQ(db_tables(registry, key).error(), unknown);
  EXPECT_EQ(db_query(registry, key, "SELECT 1").error(), unknown);
  EXPECT_EQ(db_columns(registry, key, "t").error(), unknown);
  EXPECT_EQ(db_indexes(registry, key, "t").error(), unknown);
  EXPECT_EQ(db_foreign_keys(registry, key).error(), unknown);
  EXPECT_EQ(db_table_ddl(registry, key, "t").error(), unknown);
  EXPECT_EQ(db_update_cell(registry, key, "t", "c", std::nullopt, {{"id", "1"}}).error(), unknown);
  EXPECT_EQ(db_delete_row(registry, key, "t", {{"id", "1"}}).error(), unknown);
  EXPECT_EQ(db_insert_row(registry, key, "t", {{"id", "1"}}).error(), unknown);
  // An empty key is looked up like the others, so the message just ends after its space.
  EXPECT_EQ(registry.connection_by_key("").error(), "unknown connection ");
}

// Eight sites give six connections: `blog` has no `.env` and `legacy` names an engine that is not
// supported, so both are left out without an error. The label is the database name, or the site
// name when that is empty, as for `notes`. `live` sets no host, just like `shop`, yet counts as
// production, so the host alone does not decide the environment.
TEST(DatabaseRegistry, RebuildFromSitesInListOrder) {
  Sites sites;
  const std::vector<SiteEntry> list = {
      sites.add("shop", "shop", "DB_CONNECTION=mysql\nDB_DATABASE=shop_db\nDB_PASSWORD=secret"),
      sites.add("blog", "blog", std::nullopt),
      sites.add("notes", "notes-folder", "DB_CONNECTION=sqlite"),
      sites.add("legacy", "legacy", "DB_CONNECTION=sqlsrv"),
      sites.add("metrics", "metrics", "DB_CONNECTION=mysql\nDB_HOST=10.0.0.5"),
      sites.add("live", "live", "DB_CONNECTION=pgsql\nDB_DATABASE=app"),
      sites.add("twin", "twin-a", "DB_CONNECTION=mysql\nDB_DATABASE=first"),
      sites.add("twin", "twin-b", "DB_CONNECTION=mysql\nDB_DATABASE=second"),
  };
  ConnectionRegistry registry;
  EXPECT_EQ(
      db_connections(registry, list),
      R"([{"key":"shop","label":"shop_db","engine":"mysql","database":"shop_db","environment":"Local","is_prod":false},)"
      R"({"key":"notes","label":"notes","engine":"sqlite","database":"","environment":"Local","is_prod":false},)"
      R"({"key":"metrics","label":"metrics","engine":"mysql","database":"","environment":"Staging","is_prod":true},)"
      R"({"key":"live","label":"app","engine":"postgres","database":"app","environment":"Production","is_prod":true},)"
      R"({"key":"twin","label":"first","engine":"mysql","database":"first","environment":"Local","is_prod":false},)"
      R"({"key":"twin","label":"second","engine":"mysql","database":"second","environment":"Local","is_prod":false}])");
  // The list keeps both twins, but a lookup by their shared key finds the later one.
  EXPECT_EQ(registry.connection_by_key("twin")->database, "second");
  // The registry holds the password, while the JSON above leaves it out.
  EXPECT_EQ(registry.connection_by_key("shop")->password, "secret");
  // The config is named after the folder, not after the site: key `notes`, name `notes-folder`.
  EXPECT_EQ(registry.connection_by_key("notes")->name, "notes-folder");
  EXPECT_EQ(registry.connection_by_key("blog").error(), "unknown connection blog");

  // A rebuild replaces everything: entries of sites no longer listed go.
  EXPECT_EQ(db_connections(registry, {list[1], list[3]}), "[]");
  EXPECT_EQ(registry.connection_by_key("shop").error(), "unknown connection shop");
}

// Registers one site with a real database and one, `gone`, whose file does not exist. Both get a
// connection, since registering reads the `.env` and a missing database file only shows when a
// command connects.
class SqliteCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto site = sites_.add("app", "app", "DB_CONNECTION=sqlite\nDB_DATABASE=data.db");
    file_ = site.path + "/data.db";
    // The file has to exist before a command runs. The recursive query starts at 1 and adds 1
    // while i is below 501, so `n` ends with 501 rows, one more than a query keeps.
    sqlite_exec(file_,
                "CREATE TABLE n(i INTEGER PRIMARY KEY);"
                "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 501)"
                " INSERT INTO n SELECT i FROM c;"
                "CREATE TABLE m(a INTEGER, b TEXT, v TEXT, PRIMARY KEY(a, b));"
                "INSERT INTO m VALUES (1, 'x', 'one'), (1, 'y', 'two');");
    const auto missing = sites_.add("gone", "gone", "DB_CONNECTION=sqlite");
    db_connections(registry_, {site, missing});
  }
  // Throws the command's error, so that a failed query ends the test with its message and is not
  // parsed as JSON.
  nlohmann::json query(const std::string& sql) {
    auto result = db_query(registry_, "app", sql);
    if (!result) throw std::runtime_error(result.error());
    return nlohmann::json::parse(*result);
  }

  Sites sites_;
  std::string file_;
  ConnectionRegistry registry_;
};

TEST_F(SqliteCommands, QueryKeepsAtMost500Rows) {
  struct Case {
    int rows;
    std::size_t kept;
    bool truncated;
  };
  // The flag means that rows were left out, not that the limit was reached: exactly 500 rows are
  // complete, and the 501st sets it.
  for (const Case c : {Case{500, 500, false}, Case{501, 500, true}, Case{499, 499, false}}) {
    const auto r = query("SELECT i FROM n WHERE i <= " + std::to_string(c.rows));
    EXPECT_EQ(r["rows"].size(), c.kept) << c.rows;
    EXPECT_EQ(r["truncated"], c.truncated) << c.rows;
    // Cells are text even for an INTEGER column. With 501 rows the last one kept is "500", so the
    // cut falls at the end.
    EXPECT_EQ(r["rows"].back()[0], std::to_string(c.kept));
    EXPECT_EQ(r["columns"], nlohmann::json::array({"i"}));
    EXPECT_TRUE(r["rows_affected"].is_null());
  }
}

TEST_F(SqliteCommands, RowWritesByCompositeKey) {
  EXPECT_EQ(db_update_cell(registry_, "app", "m", "v", "ONE", {{"a", "1"}, {"b", "x"}}), "1");
  // No value writes NULL, which reads back as nullopt below.
  EXPECT_EQ(db_update_cell(registry_, "app", "m", "v", std::nullopt, {{"a", "1"}, {"b", "y"}}),
            "1");
  EXPECT_EQ(db_insert_row(registry_, "app", "m", {{"a", "2"}, {"b", "z"}, {"v", "it's \\"}}), "1");
  EXPECT_EQ(db_delete_row(registry_, "app", "m", {{"a", "1"}, {"b", "x"}}), "1");
  // Deleting the same row again matches nothing, which is a count of 0 and not an error.
  EXPECT_EQ(db_delete_row(registry_, "app", "m", {{"a", "1"}, {"b", "x"}}), "0");
  using R = std::vector<std::optional<std::string>>;
  EXPECT_EQ(sqlite_rows(file_, "SELECT a, b, v FROM m ORDER BY a"),
            (std::vector<R>{{"1", "y", std::nullopt}, {"2", "z", "it's \\"}}));
  // The refusals come after connecting: an unreachable file reports that first.
  EXPECT_EQ(db_update_cell(registry_, "app", "m", "v", "q", {}).error(),
            "Table has no primary key \u2014 cannot edit safely");
  // Without DB_DATABASE the path is database/database.sqlite under the site folder.
  EXPECT_EQ(db_update_cell(registry_, "gone", "m", "v", "q", {}).error(),
            "SQLite file not found: " + sites_.file("gone/database/database.sqlite"));
  EXPECT_EQ(db_insert_row(registry_, "app", "m", {}).error(), "No columns to insert");
  EXPECT_EQ(db_delete_row(registry_, "app", "m", {}).error(),
            "Table has no primary key \u2014 cannot delete safely");
}

// A key column without a type holds integers, reals and texts side by side:
// each row takes an edit by its key as shown, and a key that reads the same
// in two rows is refused.
TEST_F(SqliteCommands, KeysWithoutATypeTakeEditsByTheKeyShown) {
  // SQLite does not convert values for a column without a type, so 1 stays an integer and 'x' a
  // text.
  sqlite_exec(file_,
              "CREATE TABLE u(k PRIMARY KEY, v TEXT);"
              "INSERT INTO u VALUES (1, 'a'), (1.5, 'b'), ('x', 'c'), (-7, 'd');");
  for (const auto& [key, value] : {std::pair{"1", "A"}, {"1.5", "B"}, {"x", "C"}, {"-7", "D"}}) {
    EXPECT_EQ(db_update_cell(registry_, "app", "u", "v", value, {{"k", key}}), "1") << key;
  }
  EXPECT_EQ(db_delete_row(registry_, "app", "u", {{"k", "1.5"}}), "1");
  using R = std::vector<std::optional<std::string>>;
  // The row with 1.5 is gone. The integers 1 and -7 sort before the text 'x', because typeof comes
  // first in the order.
  const std::vector<R> kept = {{"integer", "A"}, {"integer", "D"}, {"text", "C"}};
  EXPECT_EQ(sqlite_rows(file_, "SELECT typeof(k), v FROM u ORDER BY typeof(k), v"), kept);

  // The text '1' and the integer 1 are different keys to SQLite, so the insert succeeds, but both
  // are shown as "1".
  sqlite_exec(file_, "INSERT INTO u VALUES ('1', 't')");
  const std::string refused =
      "The key as shown reads the same in 2 rows \u2014 nothing was changed";
  EXPECT_EQ(db_update_cell(registry_, "app", "u", "v", "z", {{"k", "1"}}).error(), refused);
  EXPECT_EQ(db_delete_row(registry_, "app", "u", {{"k", "1"}}).error(), refused);
  EXPECT_EQ(sqlite_rows(file_, "SELECT v FROM u ORDER BY v"),
            (std::vector<R>{{"A"}, {"C"}, {"D"}, {"t"}}));
}

TEST_F(SqliteCommands, CatalogueResultsAsJson) {
  // Sorted by name: `n` was created first.
  EXPECT_EQ(db_tables(registry_, "app"), R"(["m","n"])");
  // SQLite lets the columns of such a primary key hold NULL unless they are declared NOT NULL,
  // hence nullable beside PRI.
  EXPECT_EQ(db_columns(registry_, "app", "m"),
            R"([{"name":"a","data_type":"INTEGER","nullable":true,"key":"PRI"},)"
            R"({"name":"b","data_type":"TEXT","nullable":true,"key":"PRI"},)"
            R"({"name":"v","data_type":"TEXT","nullable":true,"key":""}])");
  // SQLite makes this index itself to enforce the composite key.
  EXPECT_EQ(db_indexes(registry_, "app", "m"),
            R"([{"name":"sqlite_autoindex_m_1","unique":true,"columns":["a","b"]}])");
  EXPECT_EQ(db_foreign_keys(registry_, "app"), "[]");
  // The DDL comes back as a JSON string. The raw literal needs its own delimiter, because the text
  // holds a bracket followed by a quote, which would end a plain one.
  EXPECT_EQ(db_table_ddl(registry_, "app", "m"),
            R"json("CREATE TABLE m(a INTEGER, b TEXT, v TEXT, PRIMARY KEY(a, b))")json");
  EXPECT_EQ(db_table_ddl(registry_, "app", "nope").error(), "Query returned no rows");
}

}  // namespace
}  // namespace pelto::commands
