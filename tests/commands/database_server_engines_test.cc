// The ten database commands on PostgreSQL and ClickHouse, from a site's
// `.env` to the page's JSON.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "commands/database_commands.h"
#include "db_site.h"
#include "zuvdb/clickhouse_support.h"
#include "zuvdb/postgres_support.h"

namespace pelto::commands {
namespace {

using nlohmann::json;
using testing_support::ClickHouseTest;
using testing_support::PostgresTest;

// Builds tables on a live test server, writes a site whose `.env` points at that server, and calls
// the database commands through the site's registry, comparing the JSON or error text they return.
// `Site` registers the connection under the name "shop", and its `ok` throws on a failed result,
// so a broken read ends the test at that point. Steps inside a test depend on each other: rows
// inserted early are the ones later edits, refusals and deletions act on. The two engines have
// separate suites because their keys, row counts and error texts differ.
class DatabaseCommandsPostgres : public PostgresTest {};

TEST_F(DatabaseCommandsPostgres, EveryCommand) {
  run("CREATE TABLE parent(a int, b text, PRIMARY KEY (a, b))");
  run("CREATE TABLE items(id int PRIMARY KEY, pa int, pb text, note text, "
      "FOREIGN KEY (pa, pb) REFERENCES parent(a, b))");
  // The index mixes an expression with a plain column. The listing checked below names just the
  // plain one, so its `columns` is ["note"] and not two entries.
  run("CREATE INDEX items_note ON items(lower(note), note)");
  // One row more than the 500 that a query hands back, so the result below holds 500 rows and
  // `truncated` is true.
  run("CREATE TABLE n AS SELECT generate_series(1, 501) AS i");
  const Site site("pgsql", config());
  // The `.env` says "pgsql", while the page is told "postgres": the engine name is normalised and
  // not copied from the file.
  EXPECT_EQ(site.infos()[0]["engine"], "postgres");
  const auto& r = site.registry();

  EXPECT_EQ(site.ok(db_tables(r, "shop")), json({"items", "n", "parent"}));
  const auto query = site.ok(db_query(r, "shop", "SELECT i FROM n ORDER BY i"));
  EXPECT_EQ(query["rows"].size(), 500u);
  EXPECT_EQ(query["truncated"], true);
  EXPECT_EQ(query["is_select"], true);
  EXPECT_EQ(query["rows_affected"], nullptr);
  EXPECT_EQ(site.ok(db_columns(r, "shop", "items"))[0],
            json::parse(R"({"name":"id","data_type":"integer","nullable":false,"key":"PRI"})"));
  EXPECT_EQ(site.ok(db_indexes(r, "shop", "items")),
            json::parse(R"([{"name":"items_note","unique":false,"columns":["note"]},)"
                        R"({"name":"items_pkey","unique":true,"columns":["id"]}])"));
  EXPECT_EQ(site.ok(db_foreign_keys(r, "shop")).size(), 4u);
  EXPECT_EQ(*db_table_ddl(r, "shop", "parent"),
            R"("CREATE TABLE \"parent\" (\n    \"a\" integer NOT NULL PRIMARY KEY,\n)"
            R"(    \"b\" text NOT NULL PRIMARY KEY\n);")");
  EXPECT_EQ(*db_insert_row(r, "shop", "parent", {{"a", "1"}, {"b", "x'y"}}), "1");
  // The parent row (1, x'y) has to exist already, or the foreign key would refuse this insert.
  // `std::nullopt` stands for SQL NULL, and the quote in x'y must survive as data.
  EXPECT_EQ(*db_insert_row(r, "shop", "items",
                           {{"id", "7"}, {"pa", "1"}, {"pb", "x'y"}, {"note", std::nullopt}}),
            "1");
  EXPECT_EQ(*db_update_cell(r, "shop", "items", "note", "a\\b", {{"id", "7"}}), "1");
  // Inside the raw string, JSON reads the two backslashes as one, which matches the three
  // characters a, backslash, b written by the update.
  EXPECT_EQ(site.ok(db_query(r, "shop", "SELECT note FROM items"))["rows"],
            json::parse(R"([["a\\b"]])"));
  // The server's own words reach the page.
  EXPECT_EQ(db_delete_row(r, "shop", "parent", {{"a", "1"}, {"b", "x'y"}}).error(),
            "db error: update or delete on table \"parent\" violates foreign key constraint "
            "\"items_pa_pb_fkey\" on table \"items\"\nDETAIL: Key (a, b)=(1, x'y) is still "
            "referenced from table \"items\".");
  EXPECT_EQ(db_query(r, "shop", "SELECT r.return_date FROM items r").error(),
            "db error: column r.return_date does not exist");
  // The referencing row goes first. After that, the parent deletion that was refused above
  // succeeds with the same key values.
  EXPECT_EQ(*db_delete_row(r, "shop", "items", {{"id", "7"}}), "1");
  EXPECT_EQ(*db_delete_row(r, "shop", "parent", {{"a", "1"}, {"b", "x'y"}}), "1");
  // `items` does have a primary key; the empty key list passed in is what draws this message.
  EXPECT_EQ(db_update_cell(r, "shop", "items", "note", "x", {}).error(),
            "Table has no primary key \u2014 cannot edit safely");
  EXPECT_EQ(db_insert_row(r, "shop", "items", {}).error(), "No columns to insert");
}

TEST_F(DatabaseCommandsPostgres, WrongPasswordReachesThePage) {
  zuvdb::ConnectionConfig c = config();
  // Must be changed before `Site` is built, since its constructor writes the password into the
  // `.env`.
  c.password = "wrong";
  const Site site("postgres", c);
  EXPECT_EQ(db_tables(site.registry(), "shop").error(), "db error");
  // The refusal of an empty key list comes only after the connection.
  EXPECT_EQ(db_delete_row(site.registry(), "shop", "t", {}).error(), "db error");
}

class DatabaseCommandsClickHouse : public ClickHouseTest {};

TEST_F(DatabaseCommandsClickHouse, EveryCommand) {
  run("CREATE TABLE events (id UInt64, name Nullable(String)) ENGINE = MergeTree ORDER BY id");
  run("INSERT INTO events SELECT number, toString(number) FROM system.numbers LIMIT 501");
  const Site site("clickhouse", config());
  EXPECT_EQ(site.infos()[0]["engine"], "clickhouse");
  const auto& r = site.registry();

  EXPECT_EQ(site.ok(db_tables(r, "shop")), json({"events"}));
  const auto query = site.ok(db_query(r, "shop", "SELECT id, name FROM events ORDER BY id"));
  EXPECT_EQ(query["columns"], json({"id", "name"}));
  EXPECT_EQ(query["rows"].size(), 500u);
  EXPECT_EQ(query["truncated"], true);
  // `id` is the table's sorting key, yet its `key` is expected to be empty, unlike the "PRI"
  // PostgreSQL reports.
  EXPECT_EQ(site.ok(db_columns(r, "shop", "events")),
            json::parse(R"j([{"name":"id","data_type":"UInt64","nullable":false,"key":""},)j"
                        R"j({"name":"name","data_type":"Nullable(String)","nullable":true,)j"
                        R"j("key":""}])j"));
  EXPECT_EQ(site.ok(db_indexes(r, "shop", "events")), json::array());
  EXPECT_EQ(site.ok(db_foreign_keys(r, "shop")), json::array());
  EXPECT_TRUE(site.ok(db_table_ddl(r, "shop", "events"))
                  .get<std::string>()
                  .starts_with("CREATE TABLE " + database_ + ".events"));
  run("CREATE TABLE s (k String, v Nullable(String)) ENGINE = Memory");
  // The count is "0" although the row is stored, as the query that follows shows. On this engine a
  // zero from an insert is no sign of failure.
  EXPECT_EQ(*db_insert_row(r, "shop", "s", {{"k", "it's"}, {"v", std::nullopt}}), "0");
  EXPECT_EQ(site.ok(db_query(r, "shop", "SELECT k, v FROM s"))["rows"],
            json::parse(R"([["it's",null]])"));
  // Just the start of the server's message is compared, so the wording after the code may vary.
  EXPECT_TRUE(
      db_update_cell(r, "shop", "s", "v", "x", {{"k", "it's"}}).error().starts_with("Code: 62, "));
  EXPECT_TRUE(db_delete_row(r, "shop", "s", {{"k", "it's"}}).error().starts_with("Code: 62, "));
}

}  // namespace
}  // namespace pelto::commands
